// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// A second player on another device: what the host's page and the second
// player's share. The host's page runs the one game; Invite a second player
// (host.js) opens a link to the page of the join link (guest.js), which
// asks for none of the game's files, shows the host's frames and sends back
// the right paddle's presses, nothing else. Each has a job of its own:
//   host.js    the host: the invitation, its seat, pictures out, presses in
//   guest.js   the second player: pictures in, presses out, coming back
//   wire.js    what crosses: the words, the pictures, the presses
//   link.js    the link: peer.json's options, PeerJS, the two channels,
//              the heartbeat, the path the connection took
// The join link: join.html#join=SECRET&via=SERVER, where SECRET (128
// random bits) names the host on its signalling server, SERVER (when
// given) being the one of peer.json's that the host took.
import { element } from './link.js';

const SECRET_BYTES = 16;

// The box under the field (over it on a touch screen) with the second
// player's controls and the line that says how the link is.
export const box = element('div', { id: 'peer' });
export const status = element('p', { id: 'peer-status', role: 'status' });
export const say = (text) => { status.textContent = text; };

export function secret() {
  const bytes = crypto.getRandomValues(new Uint8Array(SECRET_BYTES));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

// The join link for the host with that secret on that signalling server;
// the first server listed needs no naming.
export function joinLink(id, server, servers) {
  const url = new URL('join.html', location.href);
  url.hash = 'join=' + id + (server === servers[0] ? '' : '&via=' + encodeURIComponent(server));
  return url.href;
}

// The join link's secret and server on a second player's page
// ({ id, via }, via null where the link names none), else null.
export function joinSecret() {
  const m = /^#join=([0-9a-f]+)(?:&via=([^&]+))?$/.exec(location.hash);
  if (!m) return null;
  let via = null;
  try {
    via = m[2] ? new URL(decodeURIComponent(m[2]), location.href).href : null;
  } catch {}
  return { id: m[1], via };
}
