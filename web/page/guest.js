// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The second player's page (peer.js): the host's pictures, painted as they
// come, and the right paddle's presses (keys, the page's buttons, a pad),
// each numbered and sent at once, PRESS_AGAIN_MS later, and in every
// report until the host says it took it. A report goes out every
// REPORT_MS while there is news: which pictures came, and the presses.
// Where the host goes quiet, the page asks the signalling server for a new
// connection to the same seat (its token) every RETRY_MS, and takes
// whichever connection speaks first, the old one or a new one.
import { playElsewhere, showRemote } from './game.js';
import { FAILURES, candidatesOf, failureOf, heartbeat, openPeer, pathOf, pathWords, picturesChannel, send, settings,
         element } from './link.js';
import { say as tell } from './message.js';
import { box, say, secret, status } from './peer.js';
import { BYE, FULL, HEARTBEAT, PAUSED, PRESSES, PRESSES_MAX, REPORTED, decodePicture, decodeTaken, isWord,
         paint, report } from './wire.js';

const REPORT_MS = 50;             // a report at most this often, while there is news
const QUIET_REPORT_MS = 1000;     // and at least this often
const PRESS_AGAIN_MS = 8;         // a press goes at once, and again this soon (a lost packet costs no more)
const SILENT_MS = 2000;           // a host not heard from in this long: a new connection is tried,
const RETRY_MS = 3000;            // again this often,
const GIVE_UP_MS = 20000;         // and not past this
const PAUSED_SILENT_MS = 90000;   // (a hidden host page's timers may be held back)
const OPEN_MS = 9000;             // a connection opens within this, or has failed
const PATH_MS = 2000;             // the status line's round trip, this often
const UNTAKEN_MAX = 1024;         // presses kept until the host takes them
const MASK = (1n << BigInt(REPORTED)) - 1n;

const NO_SERVER_TO_JOIN = 'No signalling server answers: the game cannot be joined.';
const WORDS = {
  loading: '', play: '',
  menu: 'The host is in the menu. You play the right paddle: Up and Down.',
  ended: 'The host\'s game has ended.',
  paused: 'The game is paused: the host\'s page is hidden.',
};
const DOM_KEYS = new Map([['ArrowUp', 'U'], ['ArrowDown', 'D']]);

const body = document.body;
const canvas = document.getElementById('screen');
const W = canvas.width, H = canvas.height;
const leave = element('button', { id: 'leave', type: 'button' }, 'Leave');

let guest = null;
// { peer, id, iceServers, token, conn, channel, beat, paused, quietSince,
//   last (the last picture's number), came (BigInt: which of the REPORTED
//   before it came), lost (pictures that never came, or too late), news, reported, pressed (presses numbered so far),
//   untaken [{ n, p }], reports (timer), retry (timer), pathTimer }
let picture = null;   // the host's screen, as this page shows it

// --- Pictures in, reports out ----------------------------------------------

function fromPicture(g, data) {
  const p = decodePicture(data, W, H);
  if (!p) return;
  fromTaken(g, p.taken);
  if (p.number <= g.last) {  // late: a newer one may have painted over it
    g.lost++;
    return;
  }
  g.lost += p.number - g.last - 1;
  const shift = BigInt(p.number - g.last);
  g.came = g.last ? ((g.came << shift) | (1n << (shift - 1n))) & MASK : 0n;
  g.last = p.number;
  g.news = true;
  const context = canvas.getContext('2d');
  for (const r of p.rects) {
    paint(picture, r);
    context.putImageData(picture, 0, 0, r.x, r.y, r.w, r.h);
  }
}

function fromTaken(g, count) {
  while (g.untaken.length && g.untaken[0].n <= count) g.untaken.shift();
}

function sendReport(g) {
  if (g.channel?.readyState !== 'open') return;
  const presses = g.untaken.slice(0, PRESSES_MAX);
  const came = [Number(g.came & 0xffffffffn), Number(g.came >> 32n)];
  send(g.channel, report(g.last, came, presses.length ? presses[0].n : 0, presses.map((u) => u.p)));
  g.beat?.said();
  g.news = false;
  g.reported = performance.now();
}

function reportNow(g) {
  if (g.news || g.untaken.length || performance.now() - g.reported >= QUIET_REPORT_MS) sendReport(g);
}

function press(letter, down) {
  const g = guest;
  if (!g) return;
  const p = PRESSES.findIndex(([l, d]) => l === letter && d === down);
  if (p < 0 || g.untaken.length >= UNTAKEN_MAX) return;
  g.untaken.push({ n: ++g.pressed, p });
  sendReport(g);
  setTimeout(() => { if (guest === g && g.untaken.length) sendReport(g); }, PRESS_AGAIN_MS);
}

// --- Words in --------------------------------------------------------------

function fromWords(g, data) {
  if (!isWord(data)) return;
  if (data === FULL) over('The game is full: a second player is already in it.');
  else if (data === BYE) over('The host has left.');
  else if (data !== HEARTBEAT) {
    g.shown = data;
    g.paused = data === PAUSED;
    tell(WORDS[data]);
    showRemote(data === 'ended' ? 'ended' : 'play');
  }
}

// The end of this page's part in the game, saying why.
function over(text) {
  if (!guest) return;
  const g = guest;
  guest = null;
  g.beat?.stop();
  clearInterval(g.reports);
  clearInterval(g.retry);
  clearInterval(g.pathTimer);
  if (g.conn) {
    send(g.conn, BYE);
    g.conn.close();
  }
  g.peer?.close();
  showRemote('ended', text);
  tell(text);
  say('');
}

// --- The connection and coming back -----------------------------------------

async function watchPath(g) {
  const p = await pathOf(g.conn?.peerConnection);
  if (guest !== g || !p) return;
  body.dataset.peerPath = p.path;
  say(`Connected to the host ${pathWords(p)}`);
}

// Whichever connection speaks first becomes the one; the others go.
function speaks(g, conn, channel) {
  g.beat.heard();
  g.quietSince = null;
  if (g.conn === conn && !g.retry) return;
  if (g.conn !== conn) {
    g.conn?.close();
    g.conn = conn;
    g.channel = channel;
  }
  for (const a of g.attempts) if (a.conn !== conn) a.conn.close();
  g.attempts = [];
  clearInterval(g.retry);
  g.retry = null;
  tell(WORDS[g.shown] ?? '');
  watchPath(g);
}

function connect(g) {
  const conn = g.peer.connect(g.id, { reliable: true, serialization: 'raw', metadata: { seat: g.token } });
  if (!conn) return;
  const channel = picturesChannel(conn);
  const candidates = candidatesOf(conn.peerConnection);
  const mine = () => guest === g && (g.conn === conn || g.attempts.some((a) => a.conn === conn));
  g.attempts.push({ conn, channel });
  channel.onmessage = (e) => {
    if (!mine()) return;
    speaks(g, conn, channel);
    if (e.data instanceof ArrayBuffer) {
      const count = decodeTaken(e.data);
      if (count !== null) fromTaken(g, count);
      else fromPicture(g, e.data);
    }
  };
  conn.on('open', () => {
    if (!mine()) return;
    if (!g.conn) speaks(g, conn, channel);
    sendReport(g);
  });
  conn.on('data', (data) => {
    if (!mine()) return;
    speaks(g, conn, channel);
    fromWords(g, data);
  });
  conn.on('close', () => {
    if (guest === g && g.conn === conn) quiet(g);
  });
  conn.on('error', () => {});
  setTimeout(() => {
    if (!mine() || conn.open) return;
    if (g.conn) return;  // coming back: the next attempt follows
    const why = failureOf(candidates, g.iceServers);
    body.dataset.peerFailure = why;
    over(FAILURES[why]);
  }, OPEN_MS);
}

// The host has been silent: a new connection now, and every RETRY_MS.
function quiet(g) {
  if (g.retry || guest !== g) return;
  g.quietSince ??= performance.now();
  tell('The connection to the host dropped: joining again...');
  const attempt = () => {
    if (guest !== g) return;
    if (performance.now() - g.quietSince > GIVE_UP_MS) {
      over('The connection to the host was lost.');
      return;
    }
    if (g.peer.disconnected) {
      try {
        g.peer.reconnect();
      } catch {}
    } else {
      connect(g);
    }
  };
  g.retry = setInterval(attempt, RETRY_MS);
  attempt();
}

async function join(g, via) {
  let s;
  try {
    s = await settings();
  } catch {
    over(NO_SERVER_TO_JOIN);
    return;
  }
  if (guest !== g) return;
  g.iceServers = s.iceServers;
  const servers = via && s.servers.includes(via) ? [via] : [s.servers[0]];
  const opened = await openPeer(secret(), servers, s.iceServers, (peer) => {
    peer.on('error', (e) => {
      if (guest !== g || g.peer !== peer) return;
      if (e.type === 'peer-unavailable') {
        over(g.conn ? 'The host has left.' : 'This join link is no longer open: ask the host for a new one.');
      }
    });
  });
  if (guest !== g) return opened?.peer.close();
  if (!opened) return over(NO_SERVER_TO_JOIN);
  g.peer = opened.peer;
  g.beat = heartbeat(() => send(g.conn, HEARTBEAT), () => (g.paused ? PAUSED_SILENT_MS : SILENT_MS),
                     () => quiet(g));
  g.reports = setInterval(() => reportNow(g), REPORT_MS);
  g.pathTimer = setInterval(() => watchPath(g), PATH_MS);
  connect(g);
}

// The second player's page: the host's field, the right paddle's keys,
// buttons and pads, and Leave. The keys' names stand for the letters that
// cross (game.js's playElsewhere: no game runs here).
export function joinGame({ id, via }) {
  body.classList.add('guest');
  document.getElementById('stage').appendChild(box);
  box.append(leave, status);
  picture = new ImageData(W, H);
  tell('Joining the game...');
  guest = { peer: null, id, iceServers: [], token: secret(), conn: null, channel: null, attempts: [], beat: null,
            paused: false, quietSince: null, last: 0, came: 0n, lost: 0, news: false, reported: 0, pressed: 0, untaken: [],
            reports: null, retry: null, pathTimer: null, shown: 'play' };
  playElsewhere({ rightUp: 'U', rightDown: 'D' }, press);
  showRemote('play');
  for (const type of ['keydown', 'keyup']) {
    window.addEventListener(type, (e) => {
      const letter = DOM_KEYS.get(e.key);
      if (!letter) return;
      e.preventDefault();
      if (!e.repeat) press(letter, type === 'keydown');
    });
  }
  leave.addEventListener('click', () => over('You have left the game.'));
  window.addEventListener('pagehide', () => over(''));
  window.rebondoPeer = {
    connection: () => guest?.conn,
    pictures: () => guest?.channel,
    peer: () => guest?.peer,
    lost: () => guest?.lost,
  };
  join(guest, via);
}
