import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { message } from 'antd';
import { analysisApi, configApi, predictionApi, scheduleApi, scoreApi } from '../../api/commands';
import { errorMessage } from '../../api/errors';
import type { AiTrackRecord, AppConfig, Match, MatchPickHint, Prediction, PredictionStats } from '../../api/types';
import { backfillWindowPassed, readBackfillStamp, writeBackfillStamp } from './backfillStamp';
import { overdueMatches, pendingMatches, revealedMatches } from './predictionRules';

const tokenStored = (rows: AppConfig[]): boolean =>
  (rows.find((r) => r.key === 'football_data_token')?.value ?? '').trim() !== '';

/**
 * Everything the predictions page shows, its loader, and the two ways of
 * asking the core to back-fill results (automatic when a pick is overdue,
 * and the manual refresh button).
 */
export function usePredictionsData() {
  const [matches, setMatches] = useState<Match[]>([]);
  const [predictions, setPredictions] = useState<Map<number, Prediction>>(new Map());
  const [stats, setStats] = useState<PredictionStats | null>(null);
  const [loading, setLoading] = useState(true);
  const [hasToken, setHasToken] = useState<boolean | null>(null);
  const [refreshing, setRefreshing] = useState(false);
  const [trackRecord, setTrackRecord] = useState<AiTrackRecord | null>(null);
  const [hints, setHints] = useState<Map<number, MatchPickHint>>(new Map());
  const mounted = useRef(true);
  const backfillInFlight = useRef(false);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const load = useCallback(async () => {
    try {
      const [schedule, preds, predStats, config, record, pickHints] = await Promise.all([
        scheduleApi.getSchedule(),
        predictionApi.get(),
        predictionApi.stats(),
        configApi.getAll().catch((): AppConfig[] => []),
        analysisApi.getAiTrackRecord().catch(() => null),
        analysisApi.getPickHints().catch((): MatchPickHint[] => []),
      ]);
      if (!mounted.current) return;
      setMatches(schedule);
      setPredictions(new Map(preds.map((p) => [p.matchId, p])));
      setStats(predStats);
      setTrackRecord(record);
      setHints(new Map(pickHints.map((h) => [h.matchId, h])));
      setHasToken(tokenStored(config));
    } catch {
      // A failed load keeps what the page shows.
    } finally {
      if (mounted.current) setLoading(false);
    }
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  const pending = useMemo(() => pendingMatches(matches, predictions), [matches, predictions]);
  const revealed = useMemo(() => revealedMatches(matches, predictions), [matches, predictions]);
  // Recomputed with the data rather than on a timer: each load brings fresh results anyway.
  const overdue = useMemo(() => overdueMatches(pending, Date.now()), [pending]);
  const overdueCount = overdue.length;

  useEffect(() => {
    if (hasToken !== true || overdueCount === 0 || backfillInFlight.current) return;
    const at = Date.now();
    if (!backfillWindowPassed(readBackfillStamp(), at)) return;
    backfillInFlight.current = true;
    // Stamped before the call, so a failing core is not asked again for 90 s.
    writeBackfillStamp(at);
    scoreApi
      .backfillScores()
      .then((count) => {
        if (count > 0 && mounted.current) return load();
      })
      .catch(() => {})
      .finally(() => {
        backfillInFlight.current = false;
      });
  }, [hasToken, overdueCount, load]);

  const refresh = useCallback(async () => {
    setRefreshing(true);
    try {
      const count = await scoreApi.backfillScores();
      writeBackfillStamp(Date.now());
      await load();
      if (count > 0) message.success(`已更新 ${count} 场赛果`);
      else message.success('暂无新赛果（比赛可能还没结束，或数据源未更新）');
    } catch (err) {
      message.error(errorMessage(err));
    } finally {
      if (mounted.current) setRefreshing(false);
    }
  }, [load]);

  /** Records a pick from the batch dialog in the page's own map only. */
  const setLocalPick = useCallback((matchId: number, pick: string) => {
    setPredictions((prev) => {
      const next = new Map(prev);
      const existing = prev.get(matchId);
      next.set(
        matchId,
        existing ? { ...existing, pick } : { matchId, pick, revealed: false, actual: null, correct: null },
      );
      return next;
    });
  }, []);

  return {
    matches,
    predictions,
    stats,
    loading,
    hasToken,
    refreshing,
    trackRecord,
    hints,
    pending,
    revealed,
    overdue,
    load,
    refresh,
    setLocalPick,
  };
}
