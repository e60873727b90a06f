import '../styles/ticker.css';
import { scheduleShowAttempts } from '../app/bootstrap';
import { mountTicker } from './mountTicker';

// The floating window's own entry: the bar, its stylesheet and the bridge,
// drawn without any UI library.
scheduleShowAttempts();
mountTicker(document.getElementById('root')!);
