import { useRef, useState } from 'react';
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
  // Matches whose evaluation is under way. The ref answers at once, before a
  // re-render, so that a second call in the same tick sees the first one.
  const running = useRef(new Set<number>());
  const [evaluatingIds, setEvaluatingIds] = useState<ReadonlySet<number>>(new Set());
  const [question, setQuestion] = useState('');
  const [answer, setAnswer] = useState('');
  const [asking, setAsking] = useState(false);

  const markRunning = (matchId: number, on: boolean) => {
    if (on) running.current.add(matchId);
    else running.current.delete(matchId);
    setEvaluatingIds(new Set(running.current));
  };

  const evaluate = async () => {
    if (selectedId === undefined) return;
    if (!aiStatus?.configured) return openDialog();
    // The answer belongs to the match it was asked for, even if the user moves on meanwhile.
    const matchId = selectedId;
    // Every request is paid for on the user's own key: one at a time per match.
    if (running.current.has(matchId)) return;
    markRunning(matchId, true);
    try {
      const text = await analysisApi.aiAsk(EVALUATION_PROMPT, matchId);
      setEvaluations((e) => ({ ...e, [matchId]: text }));
    } catch (err) {
      if (errorCode(err) === NOT_CONFIGURED) openDialog();
      else message.error(errorMessage(err));
    } finally {
      markRunning(matchId, false);
    }
  };

  /** Whether the selected match's evaluation is under way; another match's run does not count. */
  const evaluating = selectedId !== undefined && evaluatingIds.has(selectedId);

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
