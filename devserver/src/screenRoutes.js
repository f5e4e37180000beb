'use strict';

const path = require('node:path');
const express = require('express');
const { send } = require('./http');
const { ScreenModels } = require('./ScreenModels');

// What the big-screen page loads: the page and its scripts, three.js from the
// installed package, and the models of its pack's current theme. The models
// are for big screens only: a request shows its screen key in "X-Screen-Key".

const PUBLIC_DIR = path.join(__dirname, '..', 'public');
const THREE_DIR = path.join(path.dirname(require.resolve('three')), '..');

function requireScreen(store) {
  return (req, res, next) => {
    const screen = store.screenByKey(req.get('x-screen-key') || '');
    if (!screen) {
      send(res, 401, 'a big screen shows its screen key');
      return;
    }
    req.screen = screen;
    next();
  };
}

function modelUrl(themeId, version, { group, name }) {
  return `/tv/models/${themeId}/${[version, group, `${name}.glb`].map(encodeURIComponent).join('/')}`;
}

function createScreenRoutes({ store, library, log }) {
  const models = new ScreenModels({ store, library });
  const router = express.Router();
  const screen = requireScreen(store);

  router.get('/tv', (req, res) => res.sendFile(path.join(PUBLIC_DIR, 'tv.html')));
  router.use('/tv/three', express.static(path.join(THREE_DIR, 'build'), { index: false }));
  router.use('/tv/three-addons', express.static(path.join(THREE_DIR, 'examples', 'jsm'), { index: false }));

  router.get('/tv/models', screen, (req, res) => {
    let current = null;
    try {
      current = models.forPack(req.screen.packId);
    } catch (err) {
      log(`big screen: the theme's archive cannot be read: ${err.message}`);
    }
    const data = current && {
      themeId: current.themeId,
      version: current.version,
      models: current.models.map((m) => ({ group: m.group, name: m.name, url: modelUrl(current.themeId, current.version, m) })),
    };
    send(res, 200, 'success', data);
  });

  router.get('/tv/models/:themeId/:version/:group/:file', screen, (req, res) => {
    const { themeId, version, group, file } = req.params;
    const name = file.endsWith('.glb') ? file.slice(0, -4) : null;
    let bytes = null;
    try {
      bytes = /^\d{1,9}$/.test(themeId) && name ? models.model(req.screen.packId, { themeId: Number(themeId), version, group, name }) : null;
    } catch (err) {
      log(`big screen: model ${name} cannot be read: ${err.message}`);
    }
    if (!bytes) {
      send(res, 404, 'no such model in the current theme');
      return;
    }
    res.type('model/gltf-binary').send(bytes);
  });

  router.use('/tv', express.static(PUBLIC_DIR, { index: false }));
  return router;
}

module.exports = { createScreenRoutes };
