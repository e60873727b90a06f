/** FIFA team code to the ISO 3166 code of its flag image. */
export const FLAG_CODES: Record<string, string> = {
  USA: 'us', CAN: 'ca', MEX: 'mx', FRA: 'fr', ENG: 'gb-eng', ESP: 'es',
  GER: 'de', POR: 'pt', NED: 'nl', BEL: 'be', ITA: 'it', CRO: 'hr',
  SUI: 'ch', DEN: 'dk', POL: 'pl', SRB: 'rs', BIH: 'ba', WAL: 'gb-wls',
  SCO: 'gb-sct', AUT: 'at', UKR: 'ua', TUR: 'tr', SWE: 'se', NOR: 'no',
  CZE: 'cz', HUN: 'hu', GRE: 'gr', ROU: 'ro', SVK: 'sk', SVN: 'si',
  IRL: 'ie', ISL: 'is', ALB: 'al', FIN: 'fi', GEO: 'ge', ARG: 'ar',
  BRA: 'br', URU: 'uy', COL: 'co', ECU: 'ec', PER: 'pe', CHI: 'cl',
  PAR: 'py', VEN: 've', BOL: 'bo', JPN: 'jp', KOR: 'kr', AUS: 'au',
  IRN: 'ir', KSA: 'sa', QAT: 'qa', UZB: 'uz', IRQ: 'iq', JOR: 'jo',
  UAE: 'ae', CHN: 'cn', PRK: 'kp', OMA: 'om', BHR: 'bh', MAR: 'ma',
  SEN: 'sn', GHA: 'gh', NGA: 'ng', CMR: 'cm', EGY: 'eg', TUN: 'tn',
  ALG: 'dz', CIV: 'ci', RSA: 'za', MLI: 'ml', BFA: 'bf', CPV: 'cv',
  COD: 'cd', ANG: 'ao', ZAM: 'zm', GAB: 'ga', CRC: 'cr', PAN: 'pa',
  JAM: 'jm', HON: 'hn', CUW: 'cw', SUR: 'sr', HAI: 'ht', NZL: 'nz',
};

/** Base address of the flag-image service, chosen when the page is built. */
export const FLAG_BASE_URL = (import.meta.env.VITE_FLAG_BASE_URL ?? 'https://flagcdn.com').replace(/\/+$/, '');

/** The 40-pixel-wide PNG of a team's flag, or undefined for a code without one. */
export function flagUrl(code: string | null | undefined): string | undefined {
  const iso = code ? FLAG_CODES[code.toUpperCase()] : undefined;
  return iso ? `${FLAG_BASE_URL}/w40/${iso}.png` : undefined;
}
