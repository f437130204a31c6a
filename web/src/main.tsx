import '@fontsource/noto-sans/400.css';
import '@fontsource/noto-sans/500.css';
import '@fontsource/noto-sans/600.css';
import '@fontsource/noto-sans-devanagari/400.css';
import '@fontsource/noto-sans-devanagari/600.css';
import '@fontsource/noto-sans-bengali/400.css';
import '@fontsource/noto-sans-bengali/600.css';
import './styles/tokens.css';
import './styles/base.css';
import './styles/frame.css';

import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';

import { startEvents } from './lib/api';
import { saveWhenHidden } from './shell/saveOnHide';
import { applyTheme, readTheme, watchSystemTheme } from './shell/theme';
import { App } from './App';

applyTheme(readTheme());
watchSystemTheme();
startEvents();
saveWhenHidden();

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}
