import { useEffect, useState } from 'react';
import { aiConfigApi, analysisApi, predictionApi, scheduleApi } from '../../api/commands';
import type { AiConfigStatus, Match, MatchAnalysis } from '../../api/types';
import { initialSelection } from './analysisRules';

/**
 * What the analysis page loads: the schedule, the user's picks, the AI
 * status and the analysis of the selected match. Loading failures are
 * silent; the page then shows what it has.
 */
export function useAnalysisData(wantedMatchId: number | undefined) {
  const [matches, setMatches] = useState<Match[]>([]);
  const [selectedId, setSelectedId] = useState<number>();
  const [analysis, setAnalysis] = useState<MatchAnalysis>();
  const [analysisLoading, setAnalysisLoading] = useState(false);
  const [picks, setPicks] = useState<Record<number, string>>({});
  const [aiStatus, setAiStatus] = useState<AiConfigStatus>();

  useEffect(() => {
    let mounted = true;
    aiConfigApi.getConfig().then(
      (status) => mounted && setAiStatus(status),
      () => {},
    );
    scheduleApi.getSchedule().then(
      (list) => {
        if (!mounted) return;
        setMatches(list);
        setSelectedId(initialSelection(list, wantedMatchId, Date.now()));
      },
      () => {},
    );
    predictionApi.get().then(
      (list) => mounted && setPicks(Object.fromEntries(list.map((p) => [p.matchId, p.pick]))),
      () => {},
    );
    return () => {
      mounted = false;
    };
    // The navigation state is read once, when the page is entered.
  }, []);

  useEffect(() => {
    if (selectedId === undefined) return;
    // An answer for a match the user has already left must not overwrite the current one.
    let current = true;
    setAnalysisLoading(true);
    analysisApi
      .getMatchAnalysis(selectedId)
      .then(
        (result) => current && setAnalysis(result),
        () => current && setAnalysis(undefined),
      )
      .finally(() => current && setAnalysisLoading(false));
    return () => {
      current = false;
    };
  }, [selectedId]);

  const setPick = (matchId: number, pick: string) => setPicks((p) => ({ ...p, [matchId]: pick }));

  return {
    matches,
    selectedId,
    setSelectedId,
    analysis,
    analysisLoading,
    picks,
    setPick,
    aiStatus,
    setAiStatus,
  };
}
