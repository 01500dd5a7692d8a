// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// PeerJS's signalling protocol without a browser, for loads a test or the
// benchmark puts on a signalling server: many peers at once, each a
// WebSocket (npm's ws, which PeerJS's server brings into web/server/), such
// as hosts waiting with an open invitation, or join attempts with secrets
// that no host holds.
//
//   const peer = await signallingPeer(serverUrl, id, { ca });   // 'https://198.18.0.10/peerjs/'
//   peer.send({ type: 'OFFER', dst, payload });
//   await peer.next((m) => m.type === 'EXPIRE');                // the server's answer
//   peer.close();
//   const peers = await signallingPeers(serverUrl, ids, { ca, parallel });
import { randomBytes } from 'node:crypto';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(join(dirname(fileURLToPath(import.meta.url)), '../../web/server/package.json'));
const WebSocket = require('ws');

const KEY = 'peerjs';               // PeerJS's server's default key
const OPEN_MS = 15000;
const ANSWER_MS = 15000;
const HEARTBEAT_MS = 5000;          // as PeerJS's client: the server forgets a silent peer

// The WebSocket address of the signalling server at url (PeerJS's own path
// below the server's).
function socketUrl(url, id) {
  const u = new URL('peerjs', url.endsWith('/') ? url : `${url}/`);
  u.protocol = u.protocol === 'https:' ? 'wss:' : 'ws:';
  u.search = new URLSearchParams({ key: KEY, id, token: randomBytes(8).toString('hex'), version: '1.5.5' });
  return u.href;
}

export function randomId() {
  return randomBytes(16).toString('hex');
}

export function signallingPeer(url, id, { ca } = {}) {
  const socket = new WebSocket(socketUrl(url, id), { ca });
  const got = [], wanted = [];
  socket.on('message', (data) => {
    let m;
    try { m = JSON.parse(data); } catch { return; }
    const i = wanted.findIndex((w) => w.test(m));
    if (i >= 0) wanted.splice(i, 1)[0].resolve(m);
    else got.push(m);
  });
  const next = (test, ms = ANSWER_MS) => {
    const i = got.findIndex(test);
    if (i >= 0) return Promise.resolve(got.splice(i, 1)[0]);
    return new Promise((resolve, reject) => {
      const w = { test, resolve };
      wanted.push(w);
      setTimeout(() => {
        const j = wanted.indexOf(w);
        if (j >= 0) { wanted.splice(j, 1); reject(new Error(`${url}: no answer in ${ms} ms`)); }
      }, ms);
    });
  };
  const beat = setInterval(() => socket.readyState === WebSocket.OPEN && socket.send('{"type":"HEARTBEAT"}'), HEARTBEAT_MS);
  beat.unref();
  socket.once('close', () => clearInterval(beat));
  const peer = {
    id,
    send: (m) => socket.send(JSON.stringify(m)),
    next,
    close: () => { clearInterval(beat); socket.terminate(); },
  };
  return new Promise((resolve, reject) => {
    const late = setTimeout(() => { socket.terminate(); reject(new Error(`${url}: not open in ${OPEN_MS} ms`)); }, OPEN_MS);
    socket.once('error', (e) => { clearTimeout(late); reject(e); });
    next((m) => m.type === 'OPEN' || m.type === 'ERROR' || m.type === 'ID-TAKEN', OPEN_MS).then((m) => {
      clearTimeout(late);
      if (m.type === 'OPEN') resolve(peer);
      else { socket.terminate(); reject(new Error(`${url}: ${m.type} ${JSON.stringify(m.payload || '')}`)); }
    }, reject);
  });
}

// One peer for each id, `parallel` opening at a time.
export async function signallingPeers(url, ids, { ca, parallel = 50 } = {}) {
  const peers = [];
  let next = 0;
  const worker = async () => {
    while (next < ids.length) peers.push(await signallingPeer(url, ids[next++], { ca }));
  };
  try {
    await Promise.all(Array.from({ length: parallel }, worker));
  } catch (e) {
    for (const p of peers) p.close();
    throw e;
  }
  return peers;
}
