import { useState } from 'react';
import { message } from 'antd';
import { analysisApi } from '../../api/commands';
import { errorCode, errorMessage } from '../../api/errors';
import type { AiConfigStatus } from '../../api/types';
import { EVALUATION_PROMPT } from './analysisRules';

const NOT_CONFIGURED = 'AI_NOT_CONFIGURED';

/**
 * The two uses of the AI assistant on the analysis page: the evaluation of a
 * match, kept per match while the page lives, and one free follow-up answer
 * that is not tied to any match. Without a configured model both open the
 * model dialog instead of asking.
 */
export function useAiAssistant(selectedId: number | undefined, aiStatus: AiConfigStatus | undefined, openDialog: () => void) {
  const [evaluations, setEvaluations] = useState<Record<number, string>>({});
  const [evaluating, setEvaluating] = useState(false);
  const [question, setQuestion] = useState('');
  const [answer, setAnswer] = useState('');
  const [asking, setAsking] = useState(false);

  const evaluate = async () => {
    if (selectedId === undefined) return;
    if (!aiStatus?.configured) return openDialog();
    // The answer belongs to the match it was asked for, even if the user moves on meanwhile.
    const matchId = selectedId;
    setEvaluating(true);
    try {
      const text = await analysisApi.aiAsk(EVALUATION_PROMPT, matchId);
      setEvaluations((e) => ({ ...e, [matchId]: text }));
    } catch (err) {
      if (errorCode(err) === NOT_CONFIGURED) openDialog();
      else message.error(errorMessage(err));
    } finally {
      setEvaluating(false);
    }
  };

  const ask = async (preset?: string) => {
    const text = (preset ?? question).trim();
    if (!text) return;
    if (preset !== undefined) setQuestion(preset);
    if (!aiStatus?.configured) return openDialog();
    setAsking(true);
    setAnswer('');
    try {
      setAnswer(await analysisApi.aiAsk(text, selectedId));
    } catch (err) {
      if (errorCode(err) === NOT_CONFIGURED) openDialog();
      else setAnswer(`出错了：${errorMessage(err)}`);
    } finally {
      setAsking(false);
    }
  };

  return { evaluations, evaluating, evaluate, question, setQuestion, answer, asking, ask };
}
