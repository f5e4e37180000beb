// The big screen of one room. Each drawing a device hands over joins a line:
// at most `slots` are on screen at once, each for `show` seconds, and the
// device is answered with the whole seconds until its drawing comes on (0
// when at once), after `delay` milliseconds. The room is the one of the
// screen key that the operator issued, given in the address's fragment
// (#key=...), which never reaches a server; the page takes it out of the
// address at once and keeps it for reloads of this tab only. room= in the
// query is only a label for people.
import { FlatStage } from './FlatStage.js';

const ScreenQueue = window.ScreenQueue;

function whole(params, name, fallback, min, max) {
  const value = Number.parseInt(params.get(name) ?? '', 10);
  return Number.isFinite(value) ? Math.min(max, Math.max(min, value)) : fallback;
}

function screenKeyFromAddress() {
  const fromAddress = new URLSearchParams(window.location.hash.slice(1)).get('key');
  if (fromAddress) {
    sessionStorage.setItem('screenKey', fromAddress);
    window.history.replaceState(null, '', window.location.pathname + window.location.search);
  }
  return sessionStorage.getItem('screenKey') || '';
}

function parseHandOver(text) {
  try {
    const handOver = JSON.parse(text);
    return handOver && typeof handOver.imagePath === 'string' ? handOver : null;
  } catch {
    return null;
  }
}

function connect(screenKey, status, { onHandOver, onThemeChange, onHidden }) {
  const socket = window.io({ path: '/socket.io/', auth: { screenKey } });
  const say = (text, className = '') => {
    status.textContent = text;
    status.className = className;
  };
  // Joined on every connection, so a restarted server gets the screen back.
  // The server answers a join with "NotifyRoom".
  socket.on('connect', () => {
    socket.emit('JoinRoom', JSON.stringify({ roomName: null, deviceName: 'TV Application' }));
    say('joining the room…');
  });
  socket.on('connect_error', (err) => {
    if (!socket.active) say(`refused: ${err.message}`);
  });
  socket.on('NotifyRoom', () => say('connected', 'connected'));
  socket.on('disconnect', () => say('disconnected'));
  socket.on('SetTexture', (text) => {
    const handOver = parseHandOver(text);
    if (handOver) onHandOver(handOver);
  });
  socket.on('GetNotifyChangeTheme', () => onThemeChange());
  socket.on('HideTexture', (text) => {
    const hidden = parseHandOver(text);
    if (hidden) onHidden(hidden.imagePath);
  });
  return socket;
}

// The models on WebGL, or the flat pictures where the browser has none or
// three.js does not load.
async function makeStage(root, options) {
  try {
    const { ModelStage, webglAvailable } = await import('./ModelStage.js');
    if (webglAvailable()) return new ModelStage(root, options);
  } catch (err) {
    console.warn(`big screen: no 3D stage: ${err.message}`);
  }
  root.classList.add('flat');
  return new FlatStage(root);
}

async function main() {
  const params = new URLSearchParams(window.location.search);
  const delayMs = whole(params, 'delay', 500, 0, 60000);
  const showMs = 1000 * whole(params, 'show', 20, 1, 3600);
  const queue = new ScreenQueue({ slots: whole(params, 'slots', 4, 1, 50), showMs });
  const status = document.getElementById('status');
  const screenKey = screenKeyFromAddress();
  if (!screenKey) {
    status.textContent = 'no screen key: open the address with its #key=…';
    return;
  }
  const stage = await makeStage(document.getElementById('stage'), { screenKey, showMs });
  // Reachable from the console and from the browser tests.
  window.bigScreen = stage;

  const socket = connect(screenKey, status, {
    onHandOver: (handOver) => {
      const seconds = Math.ceil(queue.add(handOver, performance.now()) / 1000);
      setTimeout(() => {
        socket.emit('ResponseReceiveTexture', JSON.stringify({ ToDeviceId: handOver.DeviceId, Time: seconds }));
      }, delayMs);
    },
    onThemeChange: () => stage.reloadModels(),
    onHidden: (imagePath) => queue.remove((handOver) => handOver.imagePath === imagePath).forEach((h) => stage.remove(h)),
  });

  const tick = () => {
    const { started, ended } = queue.advance(performance.now());
    ended.forEach((handOver) => stage.remove(handOver));
    started.forEach((handOver) => stage.show(handOver));
    document.getElementById('empty').hidden = stage.count() > 0;
  };
  setInterval(tick, 100);
}

main();
