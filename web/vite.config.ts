import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

import { defineConfig, type Plugin } from 'vite';

// The page is served by the Brisko program itself; `npm run dev` forwards the
// bridge to a running program (BRISKO_CORE, default http://127.0.0.1:3925).
const core = process.env.BRISKO_CORE ?? 'http://127.0.0.1:3925';

// The fonts the core's printed pages name in their @font-face rules, served
// at /fonts/ beside the page with their licence, so a bill in Hindi, Marathi
// or Bengali prints in its script and never as boxes. They are the packages'
// script subsets: Latin text on the pages is set in Arial before them.
const PRINT_FONTS: readonly { from: string; to: string }[] = [
  { from: '@fontsource/noto-sans-devanagari/files/noto-sans-devanagari-devanagari-400-normal.woff2', to: 'fonts/NotoSansDevanagari-Regular.woff2' },
  { from: '@fontsource/noto-sans-bengali/files/noto-sans-bengali-bengali-400-normal.woff2', to: 'fonts/NotoSansBengali-Regular.woff2' },
  { from: '@fontsource/noto-sans-devanagari/LICENSE', to: 'fonts/NotoSansDevanagari-OFL.txt' },
  { from: '@fontsource/noto-sans-bengali/LICENSE', to: 'fonts/NotoSansBengali-OFL.txt' },
];

function fontBytes(from: string): Buffer {
  return readFileSync(fileURLToPath(new URL(`./node_modules/${from}`, import.meta.url)));
}

function printFonts(): Plugin {
  return {
    name: 'brisko-print-fonts',
    generateBundle() {
      for (const f of PRINT_FONTS) this.emitFile({ type: 'asset', fileName: f.to, source: fontBytes(f.from) });
    },
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const font = PRINT_FONTS.find((f) => req.url === `/${f.to}`);
        if (!font) return next();
        res.setHeader('Content-Type', font.to.endsWith('.woff2') ? 'font/woff2' : 'text/plain; charset=utf-8');
        res.end(fontBytes(font.from));
      });
    },
  };
}

export default defineConfig({
  base: '/',
  plugins: [printFonts()],
  oxc: { jsx: { runtime: 'automatic' } },
  build: {
    target: 'es2022',
    sourcemap: false,
    chunkSizeWarningLimit: 1024,
    rolldownOptions: {
      onwarn(warning, warn) {
        // Libraries mark their modules "use client" for server rendering, which this page does not do.
        if (warning.code === 'MODULE_LEVEL_DIRECTIVE') return;
        warn(warning);
      },
    },
  },
  server: {
    proxy: { '/api': { target: core, changeOrigin: true } },
  },
});
