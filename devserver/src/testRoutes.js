'use strict';

const express = require('express');

// Endpoints for the app's own HTTP tests and benchmarks; mounted under /_test
// only when the server is started with --test-routes.
function createTestRoutes() {
  const router = express.Router();
  router.get('/ping', (req, res) => res.type('text/plain').send('pong'));
  return router;
}

module.exports = { createTestRoutes };
