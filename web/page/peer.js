// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// A second player on another device. The host's page runs the one game;
// Invite a second player opens a WebRTC data channel through PeerJS (its
// client, peerjs.min.js, and the QR encoder, qrcode.js, are loaded only
// then) and the page opened from the join link (join.html#join=SECRET,
// which asks for none of the game's files) shows the host's frames and
// sends back the right paddle's presses, nothing else.
//
// Host to second player: the changed rectangles of the screen as the host's
// canvas shows them (frames.js), gathered from the game's updates
// (Module.onShow, library_rebondo.js) and sent at most once per display
// frame; and words: the screen the host is in (menu, play, ended), paused
// while its page is hidden, full for a device that comes too late, and a
// heartbeat. Second player to host: U1 U0 D1 D0 (Up or Down pressed or
// released), the heartbeat and bye. The host takes only those, into the
// queue its own keys go into, at most PRESSES_PER_FRAME at each of its
// frames (Module.onFrame). Anything else is dropped unread.
//
// The signalling server is the one peer.json beside the page names
// ("server", default peerjs/ of the page's own server, as tools/play web
// serves it), with "iceServers" for WebRTC (none by default: the two
// devices find each other on their own network).
import { RECTS_MAX, decode, encodeRect, message, paint } from './frames.js';
import { keys, onScreen, pressKey, screen } from './game.js';
import { say as tell } from './message.js';

const HEARTBEAT_MS = 1000;           // each side says it is there this often,
const SILENT_MS = 3500;              // and one not heard from in this long has gone
const PAUSED_SILENT_MS = 90000;      // (a hidden page's timers may be held back)
const PRESSES_PER_FRAME = 2;         // the second player's presses one host frame takes;
const PENDING_MAX = 8;               // the next ones wait, up to this many
const SECRET_BYTES = 16;             // the join link's secret: 128 random bits
const MESSAGE_BYTES = 16384;         // a frame message takes no more rectangles past this
const BAND_ROWS = 16;                // a large rectangle crosses in bands of this many rows
const DIRTY_MAX = 16;                // changed rectangles kept apart; past that, one around all
const BUFFERED_MAX = 262144;         // bytes the channel may hold unsent before frames wait
const OPEN_MS = 8000;                // the signalling server's answer, at most
const DEFAULTS = { server: 'peerjs/', iceServers: [] };

// What the second player may press, by the letter that crosses: the game's
// own key names (game.js).
const PADDLE = { U: 'rightUp', D: 'rightDown' };
const PRESSES = new Map(['U', 'D'].flatMap((k) => [[k + '1', [k, true]], [k + '0', [k, false]]]));
const DOM_KEYS = new Map([['ArrowUp', 'U'], ['ArrowDown', 'D']]);
const HEARTBEAT = 'H', BYE = 'bye', FULL = 'full', PAUSED = 'paused';
const SCREENS = ['loading', 'menu', 'play', 'ended'];

const WAITING = 'Open the join link on the other device, or scan its QR code.';
const NO_SERVER = 'No signalling server answers: the game goes on alone.';
const NO_SERVER_TO_JOIN = 'No signalling server answers: the game cannot be joined.';

const body = document.body;
const canvas = document.getElementById('screen');
const W = canvas.width, H = canvas.height;

function element(tag, attributes, text) {
  const e = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) e.setAttribute(name, value);
  if (text) e.textContent = text;
  return e;
}
const box = element('div', { id: 'peer' });

// --- What both sides share -------------------------------------------------

const loaded = new Map();
function load(src) {
  if (!loaded.has(src)) {
    loaded.set(src, new Promise((resolve, reject) => {
      const script = element('script', { src });
      script.onload = resolve;
      script.onerror = () => reject(new Error(`${src} did not load`));
      document.head.appendChild(script);
    }));
  }
  return loaded.get(src);
}

// PeerJS's options from peer.json (missing or broken: the defaults).
async function options() {
  const settings = fetch('peer.json').then((r) => (r.ok ? r.json() : {})).catch(() => ({}));
  const [, read] = await Promise.all([load('peerjs.min.js'), settings]);
  const s = { ...DEFAULTS, ...read };
  const url = new URL(s.server, location.href);
  const secure = url.protocol === 'https:' || url.protocol === 'wss:';
  return { host: url.hostname, port: Number(url.port) || (secure ? 443 : 80), path: url.pathname,
           secure, key: 'peerjs', debug: 0,
           config: { iceServers: Array.isArray(s.iceServers) ? s.iceServers : [] } };
}

function secret() {
  const bytes = crypto.getRandomValues(new Uint8Array(SECRET_BYTES));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

function send(conn, data) {
  try {
    conn.send(data);
  } catch {}  // a channel closing under us: its close event follows
}

// Calls gone() once the other side has been silent for silence() ms, and
// says we are there meanwhile.
function heartbeat(conn, silence, gone) {
  let heard = performance.now();
  const timer = setInterval(() => {
    if (performance.now() - heard > silence()) gone();
    else send(conn, HEARTBEAT);
  }, HEARTBEAT_MS);
  return { heard: () => { heard = performance.now(); }, stop: () => clearInterval(timer) };
}

// --- The host ----------------------------------------------------------------

let host = null;      // { peer, guest, beat, held } while inviting
let image = null;     // the canvas's pixels, as the game last showed them
let dirty = [];       // rectangles changed since the second player last got them
let scheduled = false;
let pending = [];     // the second player's presses, for the game's next frames

const invite = element('button', { id: 'invite', type: 'button' }, 'Invite a second player');
const invitation = element('div', { id: 'invitation', hidden: '' });
const link = element('a', { id: 'join-link', target: '_blank', rel: 'noopener' }, 'Join link');
const qr = element('img', { id: 'join-qr', alt: 'QR code of the join link' });
const close = element('button', { id: 'invitation-close', type: 'button' }, 'Close');
const status = element('p', { id: 'peer-status', role: 'status' });
invitation.append(link, qr, close);

const say = (text) => { status.textContent = text; };
const ready = () => host && host.guest && host.guest.open;

const touches = (a, b) => a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
function union(a, b) {
  const x = Math.min(a.x, b.x), y = Math.min(a.y, b.y);
  return { x, y, w: Math.max(a.x + a.w, b.x + b.w) - x, h: Math.max(a.y + a.h, b.y + b.h) - y };
}
// Adds r to the changed rectangles, merged with those it touches.
function changed(r) {
  for (let i = 0; i < dirty.length; i++) {
    if (touches(dirty[i], r)) {
      r = union(dirty.splice(i, 1)[0], r);
      i = -1;
    }
  }
  dirty.push(r);
  if (dirty.length > DIRTY_MAX) dirty = [dirty.reduce(union)];
}

function schedule() {
  if (scheduled) return;
  scheduled = true;
  if (document.hidden) setTimeout(flush, 0);  // no display frames while hidden
  else requestAnimationFrame(flush);
}

// Sends what changed since the last message: one message, of the changed
// rectangles as the canvas holds them now, up to MESSAGE_BYTES; the rest
// at the next display frame.
function flush() {
  scheduled = false;
  if (!ready() || !image || !image.data.length || !dirty.length) return;
  const channel = host.guest.dataChannel;
  if (channel && channel.bufferedAmount > BUFFERED_MAX) {
    schedule();
    return;
  }
  const parts = [];
  let size = 0;
  while (dirty.length && size < MESSAGE_BYTES && parts.length < RECTS_MAX) {
    let r = dirty.shift();
    if (r.h > BAND_ROWS) {
      dirty.unshift({ x: r.x, y: r.y + BAND_ROWS, w: r.w, h: r.h - BAND_ROWS });
      r = { x: r.x, y: r.y, w: r.w, h: BAND_ROWS };
    }
    const part = encodeRect(image.data, image.width, r);
    parts.push(part);
    size += part.length;
  }
  send(host.guest, message(parts));
  if (dirty.length) schedule();
}

// The game showed rectangle x, y, w, h of the canvas's pixels.
function shown(pixels, x, y, w, h) {
  image = pixels;
  if (!ready()) return;
  changed({ x, y, w, h });
  schedule();
}

const state = () => (document.hidden ? PAUSED : SCREENS.includes(screen()) ? screen() : 'loading');
function tellState() {
  if (!ready()) return;
  flush();  // the picture first, then what it means
  send(host.guest, state());
}

function key([letter, down]) {
  const sym = keys[PADDLE[letter]];  // told by the game as it starts
  if (sym === undefined) return;
  host.held[letter] = down;
  pressKey(sym, down);
}
// Each frame of the host's game, as its screen flips. The game reads its
// input once a frame, with one flip between two reads: a press that came
// during a play frame's pause (before the flip) is read at the next frame,
// as the host's own key would be; in the menu (which waits for the display
// after the flip) one display frame later.
function frame() {
  for (let n = 0; pending.length && n < PRESSES_PER_FRAME; n++) key(pending.shift());
}

function fromGuest(conn, data) {
  if (!host || conn !== host.guest) return;
  host.beat?.heard();
  if (typeof data !== 'string' || data.length > 3) return;
  if (data === BYE) left(conn);
  else if (PRESSES.has(data) && pending.length < PENDING_MAX) pending.push(PRESSES.get(data));
}

// The second player is gone: its keys that are down come up. A device
// whose channel never opened leaves the invitation waiting, as it was.
function left(conn) {
  if (!host || conn !== host.guest) return;
  const joinedBefore = host.beat !== null;
  host.beat?.stop();
  host.beat = null;
  host.guest = null;
  pending = [];
  for (const [letter, down] of Object.entries(host.held)) if (down) key([letter, false]);
  host.held = {};
  conn.close();
  say(joinedBefore ? 'Second player left' : WAITING);
}

function joined(conn) {
  if (!host || conn !== host.guest) return;
  host.beat = heartbeat(conn, () => SILENT_MS, () => left(conn));
  invitation.hidden = true;
  say('Second player joined');
  dirty = [{ x: 0, y: 0, w: W, h: H }];
  tellState();
}

// A device that comes while one plays is told the game is full.
function refuse(conn) {
  conn.on('open', () => {
    send(conn, FULL);
    setTimeout(() => conn.close(), HEARTBEAT_MS);
  });
}

function stopHosting() {
  if (!host) return;
  if (host.guest) {
    send(host.guest, BYE);
    left(host.guest);
  }
  host.peer?.destroy();
  host = null;
}

// The join link opens join.html, the page without the game's files.
function showInvitation(id) {
  const url = new URL('join.html', location.href);
  url.hash = 'join=' + id;
  link.href = url.href;
  const code = window.qrcode(0, 'M');
  code.addData(url.href);
  code.make();
  qr.src = code.createDataURL(4, 4);
  invitation.hidden = false;
  say(WAITING);
}

// A new invitation: a new secret, and the old one no longer joins.
async function startHosting() {
  stopHosting();
  const id = secret();
  const me = host = { peer: null, guest: null, beat: null, held: {} };
  invitation.hidden = true;
  say('Starting the invitation...');
  const noServer = () => {
    if (host !== me) return;
    stopHosting();
    say(NO_SERVER);
  };
  let opts;
  try {
    [opts] = await Promise.all([options(), load('qrcode.js')]);
  } catch {
    noServer();
    return;
  }
  if (host !== me) return;
  const peer = me.peer = new window.Peer(id, opts);
  const late = setTimeout(noServer, OPEN_MS);
  peer.on('open', () => {
    clearTimeout(late);
    if (host === me) showInvitation(id);
  });
  peer.on('connection', (conn) => {
    if (host !== me) return conn.close();
    if (me.guest) return refuse(conn);
    me.guest = conn;
    setTimeout(() => { if (!conn.open) left(conn); }, OPEN_MS);  // a channel that never opens
    conn.on('open', () => joined(conn));
    conn.on('data', (data) => fromGuest(conn, data));
    conn.on('close', () => left(conn));
    conn.on('error', () => left(conn));
  });
  peer.on('error', (e) => {
    if (['network', 'server-error', 'socket-error', 'socket-closed', 'unavailable-id',
         'browser-incompatible'].includes(e.type)) noServer();
  });
}

// The host's page: the Invite button, its link, QR code and status line.
export function hostInvitations() {
  document.getElementById('stage').appendChild(box);
  box.append(invite, invitation, status);
  invite.addEventListener('click', () => {
    startHosting();
    canvas.focus();
  });
  close.addEventListener('click', () => {
    invitation.hidden = true;
    canvas.focus();
  });
  window.Module.onShow = shown;
  window.Module.onFrame = frame;
  onScreen(tellState);
  document.addEventListener('visibilitychange', tellState);
  window.addEventListener('pagehide', stopHosting);
}

// --- The second player -----------------------------------------------------

let guest = null;     // { peer, conn, beat, paused }
let picture = null;   // the host's screen, as this page shows it
const leave = element('button', { id: 'leave', type: 'button' }, 'Leave');

const WORDS = {
  loading: '', play: '',
  menu: 'The host is in the menu. You play the right paddle: Up and Down.',
  ended: 'The host\'s game has ended.',
  paused: 'The game is paused: the host\'s page is hidden.',
};

function fromHost(data) {
  guest.beat?.heard();
  if (data instanceof ArrayBuffer) {
    const rects = decode(data, W, H);
    if (!rects) return;
    const context = canvas.getContext('2d');
    for (const r of rects) {
      paint(picture, r);
      context.putImageData(picture, 0, 0, r.x, r.y, r.w, r.h);
    }
  } else if (data === FULL) {
    over('The game is full: a second player is already in it.');
  } else if (data === BYE) {
    over('The host has left.');
  } else if (typeof data === 'string' && Object.hasOwn(WORDS, data)) {
    guest.paused = data === PAUSED;
    tell(WORDS[data]);
    body.dataset.screen = data === 'ended' ? 'ended' : 'play';
  }
}

// The end of this page's part in the game, saying why.
function over(text) {
  if (!guest) return;
  const g = guest;
  guest = null;
  g.beat?.stop();
  if (g.conn) {
    send(g.conn, BYE);
    g.conn.close();
  }
  g.peer?.destroy();
  body.dataset.screen = 'ended';
  tell(text);
}

function press(letter, down) {
  if (guest?.conn?.open) send(guest.conn, letter + (down ? '1' : '0'));
}

async function connect(me, id) {
  let opts;
  try {
    opts = await options();
  } catch {
    over(NO_SERVER_TO_JOIN);
    return;
  }
  if (guest !== me) return;
  const peer = me.peer = new window.Peer(secret(), opts);
  const late = setTimeout(() => over(NO_SERVER_TO_JOIN), OPEN_MS);
  peer.on('open', () => {
    if (guest !== me) return;
    const conn = me.conn = peer.connect(id, { reliable: true, serialization: 'raw' });
    conn.on('open', () => {
      clearTimeout(late);
      if (guest !== me) return;
      tell('');
      me.beat = heartbeat(conn, () => (me.paused ? PAUSED_SILENT_MS : SILENT_MS), () => over('The host has left.'));
    });
    conn.on('data', (data) => { if (guest === me) fromHost(data); });
    conn.on('close', () => { if (guest === me) over('The host has left.'); });
  });
  peer.on('error', (e) => {
    clearTimeout(late);
    if (guest !== me) return;
    if (e.type === 'peer-unavailable') over('This join link is no longer open: ask the host for a new one.');
    else if (!me.conn?.open) over(NO_SERVER_TO_JOIN);
  });
}

// The second player's page: the host's field, the right paddle's keys and
// buttons, and Leave. The page's right paddle buttons press the letters
// that cross (the game's key names stand for them here: no game runs).
export function joinGame(id) {
  body.classList.add('guest');
  body.dataset.screen = 'play';
  document.getElementById('stage').appendChild(box);
  box.append(leave);
  picture = new ImageData(W, H);
  tell('Joining the game...');
  guest = { peer: null, conn: null, beat: null, paused: false };
  for (const [letter, name] of Object.entries(PADDLE)) keys[name] = letter;
  window.Module.gameKey = press;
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
  connect(guest, id);
}

// The join link's secret on a second player's page, else null.
export function joinSecret() {
  const m = /^#join=([0-9a-f]+)$/.exec(location.hash);
  return m ? m[1] : null;
}

// For the tests: the data channel to the other side, while there is one.
window.rebondoPeer = { connection: () => (guest ? guest.conn : host?.guest) };
