/** Records exchanged with the core, keyed as the core serialises them. */

export type MatchStatus = 'SCHEDULED' | 'LIVE' | 'FINISHED' | 'POSTPONED';

export interface Match {
  id: number;
  utcKickoff: string;
  /** "YYYY-MM-DD HH:MM" in Beijing time, or the stored text when it does not parse. */
  beijingKickoff: string;
  stage: string;
  group: string;
  home: string;
  away: string;
  homeScore: number | null;
  awayScore: number | null;
  status: MatchStatus;
  venue: string;
}

export interface Team {
  code: string;
  nameZh: string;
  nameEn: string;
  group: string;
}

export interface Overview {
  live: Match[];
  today: Match[];
  nextMatch: Match | null;
}

export interface ScheduleFilter {
  team?: string;
  group?: string;
  stage?: string;
  date?: string;
}

export interface Standing {
  teamCode: string;
  played: number;
  win: number;
  draw: number;
  loss: number;
  gf: number;
  ga: number;
  gd: number;
  points: number;
}

export interface GroupStanding {
  group: string;
  rows: Standing[];
}

export interface BracketRound {
  stage: string;
  stageLabel: string;
  matches: Match[];
}

export interface SystemInfo {
  os: string;
  arch: string;
  app_version: string;
  data_dir: string;
}

export interface AppConfig {
  key: string;
  value: string;
}

export interface Prediction {
  matchId: number;
  pick: string;
  revealed: boolean;
  actual: string | null;
  correct: boolean | null;
}

export interface PredictionStats {
  revealed: number;
  hits: number;
  hitRate: number;
  currentStreak: number;
  bestStreak: number;
  pending: number;
}

export interface MatchAnalysis {
  matchId: number;
  home: string;
  away: string;
  homeElo: number;
  awayElo: number;
  homeWinProb: number;
  drawProb: number;
  awayWinProb: number;
  homeForm: string;
  awayForm: string;
  comparisons: AnalysisCompare[];
  note: string;
}

export interface MatchPickHint {
  matchId: number;
  homeWinProb: number;
  drawProb: number;
  awayWinProb: number;
}

export interface AiTrackRecord {
  revealed: number;
  hits: number;
  hitRate: number;
}

export interface AiProfile {
  provider: string;
  baseUrl?: string | null;
  model: string;
  apiKey?: string;
}

export interface AiConfigStatus {
  configured: boolean;
  provider: string;
  baseUrl: string | null;
  model: string;
}

export interface AiTestResult {
  model: string;
  replyPreview: string;
}

/** A command's failure as the core reports it. */
export interface CommandError {
  code: string;
  message: string;
}

/** One of the four comparison rows of a match analysis. */
export interface AnalysisCompare {
  label: string;
  home: number;
  away: number;
}

/** How the latest schedule import ended, numbered so a page can tell whether it has seen it. */
export interface ScheduleOutcome {
  seq: number;
  event: 'schedule-ready' | 'schedule-error';
  /** null for "schedule-ready", the error's text for "schedule-error". */
  payload: unknown;
}
