'use strict';

// The big screen of one room: shows each texture a device hands over, newest
// first, and answers the device after a delay with the seconds until its model
// appears. Query: room (the pack id), delay (milliseconds before answering,
// default 500), time (the "Time" sent back, default 0).
(function bigScreen() {
  const params = new URLSearchParams(window.location.search);
  const room = params.get('room') || '';
  const delayMs = Math.max(0, Number.parseInt(params.get('delay') || '500', 10) || 0);
  const time = Math.max(0, Number.parseInt(params.get('time') || '0', 10) || 0);

  const status = document.getElementById('status');
  const list = document.getElementById('textures');
  document.getElementById('room').textContent = room;

  const socket = io({ path: '/socket.io/', auth: { role: 'tv' } });

  // Joined on every connection, so a restarted server gets the screen back.
  // The server answers a join with "NotifyRoom"; an unknown room gets none.
  socket.on('connect', () => {
    socket.emit('JoinRoom', JSON.stringify({ roomName: room, deviceName: 'TV Application' }));
    status.textContent = room ? 'joining the room…' : 'no room given (add ?room=<pack id>)';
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
      socket.emit('ResponseReceiveTexture', JSON.stringify({ ToDeviceId: handOver.DeviceId, Time: time, roomName: room }));
    }, delayMs);
  });
}());
