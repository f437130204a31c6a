import { defineConfig } from 'vite';

// The page is served by the Brisko program itself; `npm run dev` forwards the
// bridge to a running program (BRISKO_CORE, default http://127.0.0.1:3925).
const core = process.env.BRISKO_CORE ?? 'http://127.0.0.1:3925';

export default defineConfig({
  base: '/',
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
