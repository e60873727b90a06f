import { useCallback } from 'react';
import { useNavigate } from 'react-router';

/** Opens the analysis page on one match; the page reads the match from the navigation state. */
export function useOpenAnalysis() {
  const navigate = useNavigate();
  return useCallback((matchId: number) => navigate('/analysis', { state: { matchId } }), [navigate]);
}
