// The screen with WebGL: each drawing on screen is the texture of its model,
// which walks across the screen in its own lane, playing its "move" clip,
// with the name of the device that sent it above it. A drawing whose model
// the theme lacks (or that cannot be loaded) walks across as a flat picture.
// Each one enters at one edge when it comes on and leaves at the other when
// its time is over: left to right in the even lanes, right to left in the
// odd ones, so drawings that came together cross instead of covering each
// other.
import * as THREE from 'three';
import { GLTFLoader } from 'three/addons/loaders/GLTFLoader.js';
import { clone as cloneWithSkeleton } from 'three/addons/utils/SkeletonUtils.js';

const MODEL_HEIGHT = 1.6;
const LANE_DEPTH = 3;
const PICTURE_ASPECT = 297 / 210;
// Seen from above the heads, so the lanes further back stand higher on screen.
const CAMERA = { fov: 35, distance: 10, height: 2.6, aim: 0.9 };

export function webglAvailable() {
  try {
    const canvas = document.createElement('canvas');
    return Boolean(canvas.getContext('webgl2') || canvas.getContext('webgl'));
  } catch {
    return false;
  }
}

function forEachMaterial(object, change) {
  object.traverse((node) => {
    if (!node.isMesh) return;
    node.material = Array.isArray(node.material) ? node.material.map(change) : change(node.material);
  });
}

// The object scaled to the model height, turned so the painted side faces
// the viewer, standing on the ground and centred on its origin.
function standing(object) {
  const turned = new THREE.Group();
  object.rotation.y = -Math.PI / 2;
  turned.add(object);
  const size = new THREE.Box3().setFromObject(turned).getSize(new THREE.Vector3());
  turned.scale.setScalar(size.y > 0 ? MODEL_HEIGHT / size.y : 1);
  const box = new THREE.Box3().setFromObject(turned);
  const centre = box.getCenter(new THREE.Vector3());
  turned.position.set(-centre.x, -box.min.y, -centre.z);
  const holder = new THREE.Group();
  holder.add(turned);
  return holder;
}

export class ModelStage {
  constructor(root, { screenKey, showMs }) {
    this.root = root;
    this.showMs = showMs;
    this.headers = { 'X-Screen-Key': screenKey };
    this.actors = new Map();
    this.gltfs = new Map();
    this.loader = new GLTFLoader();
    this.loader.setRequestHeader(this.headers);
    this.textures = new THREE.TextureLoader();
    this.setUpScene();
    this.reloadModels();
    this.lastFrame = performance.now();
    this.renderer.setAnimationLoop(() => this.frame());
  }

  setUpScene() {
    this.renderer = new THREE.WebGLRenderer({ antialias: true });
    this.renderer.setPixelRatio(window.devicePixelRatio);
    this.renderer.domElement.className = 'screen';
    this.labels = document.createElement('div');
    this.labels.className = 'labels';
    this.root.append(this.renderer.domElement, this.labels);
    this.scene = new THREE.Scene();
    this.scene.background = new THREE.Color(0x9fd3e8);
    this.scene.add(new THREE.HemisphereLight(0xffffff, 0x8a7a60, 2.2));
    const sun = new THREE.DirectionalLight(0xffffff, 1.2);
    sun.position.set(3, 8, 6);
    this.scene.add(sun);
    const ground = new THREE.Mesh(new THREE.PlaneGeometry(200, 60), new THREE.MeshLambertMaterial({ color: 0x8cc474 }));
    ground.rotation.x = -Math.PI / 2;
    this.scene.add(ground);
    this.camera = new THREE.PerspectiveCamera(CAMERA.fov, 1, 0.1, 200);
    this.camera.position.set(0, CAMERA.height, CAMERA.distance);
    this.camera.lookAt(0, CAMERA.aim, 0);
    this.resize();
    window.addEventListener('resize', () => this.resize());
  }

  resize() {
    const width = this.root.clientWidth || window.innerWidth;
    const height = this.root.clientHeight || window.innerHeight;
    this.renderer.setSize(width, height);
    this.camera.aspect = width / height;
    this.camera.updateProjectionMatrix();
  }

  // The models of the room's current theme, by lower-cased name; asked again
  // when the room's theme changes.
  reloadModels() {
    this.catalogue = fetch('/tv/models', { headers: this.headers })
      .then((res) => (res.ok ? res.json() : null))
      .then((body) => new Map(((body && body.data && body.data.models) || []).map((m) => [m.name.toLowerCase(), m.url])))
      .catch(() => new Map());
  }

  gltf(url) {
    if (!this.gltfs.has(url)) this.gltfs.set(url, this.loader.loadAsync(url));
    return this.gltfs.get(url);
  }

  show(handOver) {
    const label = document.createElement('div');
    label.className = 'label';
    label.dataset.model = handOver.fileName || '';
    label.dataset.imagePath = handOver.imagePath;
    label.dataset.state = 'loading';
    const device = document.createElement('span');
    device.className = 'device';
    device.textContent = handOver.DeviceName || handOver.DeviceId;
    label.append(device);
    this.labels.append(label);
    const lane = this.freeLane();
    label.style.zIndex = String(1000 - lane);
    const actor = { handOver, label, lane, startedAt: performance.now(), object: null, mixer: null, owned: [] };
    this.actors.set(handOver, actor);
    this.dress(actor).catch(() => {
      label.dataset.state = 'failed';
    });
  }

  freeLane() {
    const taken = new Set([...this.actors.values()].map((a) => a.lane));
    let lane = 0;
    while (taken.has(lane)) lane += 1;
    return lane;
  }

  // Puts the drawing on its model, or on a flat picture without one.
  async dress(actor) {
    const texture = await this.textures.loadAsync(actor.handOver.imagePath);
    texture.colorSpace = THREE.SRGBColorSpace;
    actor.owned.push(texture);
    const url = (await this.catalogue).get(String(actor.handOver.fileName || '').toLowerCase());
    let body = null;
    let mixer = null;
    if (url) {
      try {
        const gltf = await this.gltf(url);
        body = cloneWithSkeleton(gltf.scene);
        texture.flipY = false;
        forEachMaterial(body, (material) => {
          const own = material.clone();
          own.map = texture;
          own.needsUpdate = true;
          actor.owned.push(own);
          return own;
        });
        const clip = THREE.AnimationClip.findByName(gltf.animations, 'move') || gltf.animations[0];
        mixer = clip ? new THREE.AnimationMixer(body) : null;
        if (mixer) mixer.clipAction(clip).play();
      } catch {
        body = null;
      }
    }
    if (!this.actors.has(actor.handOver)) {
      actor.owned.forEach((owned) => owned.dispose());
      return;
    }
    actor.label.dataset.mode = body ? 'model' : 'picture';
    actor.object = standing(body || this.picture(texture, actor));
    // A model walking leftwards turns round; a picture stays readable.
    if (body && actor.lane % 2 === 1) actor.object.rotation.y = Math.PI;
    actor.mixer = mixer;
    this.scene.add(actor.object);
    this.place(actor, performance.now());
    actor.label.dataset.state = 'shown';
  }

  picture(texture, actor) {
    const geometry = new THREE.PlaneGeometry(PICTURE_ASPECT * MODEL_HEIGHT, MODEL_HEIGHT);
    const material = new THREE.MeshBasicMaterial({ map: texture, side: THREE.DoubleSide });
    actor.owned.push(geometry, material);
    const plane = new THREE.Mesh(geometry, material);
    // standing() turns everything by -90 degrees; this undoes it for a picture.
    plane.rotation.y = Math.PI / 2;
    const holder = new THREE.Group();
    holder.add(plane);
    return holder;
  }

  remove(handOver) {
    const actor = this.actors.get(handOver);
    if (!actor) return;
    this.actors.delete(handOver);
    actor.label.remove();
    if (actor.object) this.scene.remove(actor.object);
    actor.owned.forEach((owned) => owned.dispose());
  }

  count() {
    return this.actors.size;
  }

  // Where an actor walks at `now`: from just past the left edge of the view
  // at its lane's depth to just past the right edge, over its time on screen.
  place(actor, now) {
    const depth = CAMERA.distance + actor.lane * LANE_DEPTH;
    const halfWidth = Math.tan(THREE.MathUtils.degToRad(CAMERA.fov / 2)) * depth * this.camera.aspect + MODEL_HEIGHT;
    const progress = Math.min(1, (now - actor.startedAt) / this.showMs);
    const direction = actor.lane % 2 === 0 ? 1 : -1;
    actor.object.position.set(direction * (-halfWidth + 2 * halfWidth * progress), 0, -actor.lane * LANE_DEPTH);
  }

  frame() {
    const now = performance.now();
    const delta = (now - this.lastFrame) / 1000;
    this.lastFrame = now;
    for (const actor of this.actors.values()) {
      if (!actor.object) continue;
      if (actor.mixer) actor.mixer.update(delta);
      this.place(actor, now);
    }
    this.renderer.render(this.scene, this.camera);
    for (const actor of this.actors.values()) this.placeLabel(actor);
  }

  // Where an actor is on the page, in CSS pixels: its box on screen and the
  // point its middle shows at.
  screenBox(actor) {
    const box = new THREE.Box3().setFromObject(actor.object);
    const rect = this.renderer.domElement.getBoundingClientRect();
    const onPage = (point) => {
      const p = point.project(this.camera);
      return { x: rect.left + ((p.x + 1) / 2) * rect.width, y: rect.top + ((1 - p.y) / 2) * rect.height };
    };
    const corners = [];
    for (const x of [box.min.x, box.max.x]) {
      for (const y of [box.min.y, box.max.y]) {
        for (const z of [box.min.z, box.max.z]) corners.push(onPage(new THREE.Vector3(x, y, z)));
      }
    }
    const xs = corners.map((c) => c.x);
    const ys = corners.map((c) => c.y);
    return {
      left: Math.min(...xs), right: Math.max(...xs), top: Math.min(...ys), bottom: Math.max(...ys), middle: onPage(box.getCenter(new THREE.Vector3())),
    };
  }

  placeLabel(actor) {
    if (!actor.object) return;
    const box = this.screenBox(actor);
    actor.label.style.transform = `translate(${Math.round((box.left + box.right) / 2)}px, ${Math.round(box.top)}px) translate(-50%, -100%)`;
  }

  // Draws a frame now and tells, for each drawing on screen, how it is shown
  // and where: for checks that read the canvas right after (in the same task).
  snapshot() {
    this.frame();
    return [...this.actors.values()].filter((a) => a.object).map((actor) => {
      const maps = [];
      actor.object.traverse((node) => {
        if (node.isMesh) [].concat(node.material).forEach((m) => maps.push(m.map ? m.map.image.currentSrc || m.map.image.src : null));
      });
      return { imagePath: actor.handOver.imagePath, mode: actor.label.dataset.mode, maps, box: this.screenBox(actor) };
    });
  }
}
