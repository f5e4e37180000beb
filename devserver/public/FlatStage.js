// The screen without WebGL: each drawing on screen is a card with its
// picture, its model's name and the name of the device that sent it, newest
// first.
export class FlatStage {
  constructor(root) {
    this.root = root;
    this.cards = new Map();
  }

  show(handOver) {
    const card = document.createElement('figure');
    card.className = 'texture';
    card.dataset.mode = 'picture';
    card.dataset.state = 'shown';
    card.dataset.model = handOver.fileName || '';
    card.dataset.imagePath = handOver.imagePath;
    const img = document.createElement('img');
    img.src = handOver.imagePath;
    img.alt = handOver.fileName || '';
    const model = document.createElement('div');
    model.className = 'model';
    model.textContent = handOver.fileName || '(no model name)';
    const device = document.createElement('span');
    device.className = 'device';
    device.textContent = handOver.DeviceName || handOver.DeviceId;
    card.append(img, model, device);
    this.root.prepend(card);
    this.cards.set(handOver, card);
  }

  remove(handOver) {
    const card = this.cards.get(handOver);
    if (card) card.remove();
    this.cards.delete(handOver);
  }

  count() {
    return this.cards.size;
  }

  // Pictures need no models.
  reloadModels() {}
}
