/**
 * The bridge double plus the URL opener, recorded like every other call, so
 * that tests can see which addresses were handed to the system browser.
 */
import * as double from '../../test/nativeDouble';

export * from '../../test/nativeDouble';
export const opener = {
  openUrl: (url: string) => double.invoke<null>('shell:opener.open_url', { url }),
};
