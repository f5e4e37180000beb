'use strict';

const express = require('express');
const path = require('node:path');
const fs = require('node:fs');

// Files the app may ask for through /api/values/returnfile, by the name it
// sends. Only these names are served: a name never becomes a path by itself.
const RETURNABLE_FILES = {
  'Themes_ColorImage_Media_Textures_config.txt': 'game-config.json',
};

function createApp({ dataDir, configDir = path.join(__dirname, '..', 'config'), testRoutes = false }) {
  const app = express();

  if (testRoutes) app.use('/_test', require('./testRoutes').createTestRoutes({ dataDir }));

  app.get('/api/values/returnfile', (req, res) => {
    const stored = RETURNABLE_FILES[req.query.fileName];
    if (!stored) {
      res.status(404).json({ statuscode: 404, message: 'file not found' });
      return;
    }
    // A copy in the data folder (written by the operator) wins over the default.
    const override = path.join(dataDir, stored);
    const file = fs.existsSync(override) ? override : path.join(configDir, stored);
    res.type('text/plain').send(fs.readFileSync(file));
  });

  return app;
}

module.exports = { createApp };
