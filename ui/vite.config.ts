import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import pkg from './package.json' with { type: 'json' };
import { rajdhaniFonts } from './scripts/fonts.ts';

const VENDOR_CHUNKS: [string, RegExp][] = [
  ['react-vendor', /[\\/]node_modules[\\/](react|react-dom|react-router|scheduler|cookie|set-cookie-parser)[\\/]/],
  ['icons-vendor', /[\\/]node_modules[\\/]lucide-react[\\/]/],
  ['antd-vendor', /[\\/]node_modules[\\/](antd|@ant-design|@rc-component|rc-[^\\/]+|@babel[\\/]runtime|dayjs|classnames|@emotion|stylis|throttle-debounce|compute-scroll-into-view|scroll-into-view-if-needed|json2mq|toggle-selection|copy-to-clipboard|string-convert|resize-observer-polyfill|is-mobile|@ctrl)[\\/]/],
];

export default defineConfig({
  plugins: [react(), tailwindcss(), rajdhaniFonts()],
  define: {
    __APP_VERSION__: JSON.stringify(pkg.version),
  },
  server: { port: 1442, strictPort: true },
  build: {
    // The page runs inside WebKitGTK, a Safari-class engine.
    target: ['safari16'],
    outDir: 'dist',
    emptyOutDir: true,
    rollupOptions: {
      output: {
        manualChunks(id: string) {
          for (const [chunk, pattern] of VENDOR_CHUNKS) if (pattern.test(id)) return chunk;
          return undefined;
        },
      },
    },
  },
});
