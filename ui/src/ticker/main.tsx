import { createRoot } from 'react-dom/client';
import '../styles/ticker.css';
import { scheduleShowAttempts } from '../app/bootstrap';
import { mountTicker } from './mountTicker';

// The floating window's own entry: only React, the bar and the stylesheet.
scheduleShowAttempts();

const rootElement = document.getElementById('root')!;
mountTicker(createRoot(rootElement), rootElement);
