'use strict';

// The big screen of one room: shows each texture a device hands over, newest
// first, and answers the device after a delay with the seconds until its model
// appears. The room is the one of the screen key that the operator issued,
// given in the address's fragment (#key=...), which never reaches a server;
// the page takes it out of the address at once and keeps it for reloads of
// this tab only. Query: delay (milliseconds before answering, default 500),
// time (the "Time" sent back, default 0); room= is only a label for people.
(function bigScreen() {
  const params = new URLSearchParams(window.location.search);
  const delayMs = Math.max(0, Number.parseInt(params.get('delay') || '500', 10) || 0);
  const time = Math.min(3600, Math.max(0, Number.parseInt(params.get('time') || '0', 10) || 0));
  const fromAddress = new URLSearchParams(window.location.hash.slice(1)).get('key');
  if (fromAddress) {
    sessionStorage.setItem('screenKey', fromAddress);
    window.history.replaceState(null, '', window.location.pathname + window.location.search);
  }
  const screenKey = sessionStorage.getItem('screenKey') || '';

  const status = document.getElementById('status');
  const list = document.getElementById('textures');
  if (!screenKey) {
    status.textContent = 'no screen key: open the address with its #key=…';
    return;
  }

  const socket = io({ path: '/socket.io/', auth: { screenKey } });

  // Joined on every connection, so a restarted server gets the screen back.
  // The server answers a join with "NotifyRoom".
  socket.on('connect', () => {
    socket.emit('JoinRoom', JSON.stringify({ roomName: null, deviceName: 'TV Application' }));
    status.textContent = 'joining the room…';
    status.className = '';
  });
  socket.on('connect_error', (err) => {
    if (socket.active) return;
    status.textContent = `refused: ${err.message}`;
    status.className = '';
  });
  socket.on('NotifyRoom', () => {
    status.textContent = 'connected';
    status.className = 'connected';
  });
  socket.on('disconnect', () => {
    status.textContent = 'disconnected';
    status.className = '';
  });

  function showTexture(handOver) {
    const card = document.createElement('figure');
    card.className = 'texture';
    card.dataset.deviceId = handOver.DeviceId;
    const img = document.createElement('img');
    img.src = handOver.imagePath;
    img.alt = handOver.fileName || '';
    const model = document.createElement('div');
    model.className = 'model';
    model.textContent = handOver.fileName || '(no model name)';
    const device = document.createElement('div');
    device.className = 'device';
    device.textContent = handOver.DeviceName || handOver.DeviceId;
    card.append(img, model, device);
    list.prepend(card);
    document.getElementById('empty').hidden = true;
  }

  socket.on('SetTexture', (text) => {
    let handOver;
    try {
      handOver = JSON.parse(text);
    } catch {
      return;
    }
    showTexture(handOver);
    setTimeout(() => {
      socket.emit('ResponseReceiveTexture', JSON.stringify({ ToDeviceId: handOver.DeviceId, Time: time }));
    }, delayMs);
  });
}());
