// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The host's side of a second player (peer.js): Invite a second player, its
// join link and QR code (qrcode.js, loaded only then), and one seat. The
// host's game never waits for the second player: their pictures are taken
// from what the canvas shows (bridge.js's onShow), merged and sent at most
// every PICTURE_GAP_MS, at the game's own frames (onFrame) or, where it
// holds still, on a timer. Each picture costs both browsers a packet and
// its acknowledgement, and each wake-up of the page's thread costs more
// than the picture's bytes: a match alone asks for no display frames and
// wakes for its own pauses only, and so do its pictures while it plays.
// Their presses go into the queue the host's own keys go into, at most
// PRESSES_PER_FRAME at each of the game's frames. A second player whose
// network drops keeps their seat for SEAT_KEPT_MS, and comes back to it
// through the signalling server with the seat's token; the body's
// data-guest says none, here or away, and data-peer-path direct or relay.
import * as bridge from './bridge.js';
import { keys, onScreen, pressKey, screen } from './game.js';
import { FAILURES, candidatesOf, failureOf, heartbeat, load, openPeer, pathOf, pathWords, picturesChannel, rejoinServer,
         send, serverError, settings, element } from './link.js';
import { box, joinLink, say, secret, status } from './peer.js';
import { BYE, FULL, HEARTBEAT, PAUSED, PICTURE_BYTES, PICTURE_HEAD, PRESSES, RECTS_MAX, REPORTED, SCREENS,
         decodeReport, encodeParts, picture, taken } from './wire.js';

const AWAY_AFTER_MS = 2000;       // a second player not heard from in this long is away,
const SEAT_KEPT_MS = 10000;       // and their seat kept this long
const PAUSED_SILENT_MS = 90000;   // (a hidden page's timers may be held back)
const OPEN_MS = 9000;             // a second player's connection opens within this, or has failed
const PRESSES_PER_FRAME = 2;      // the second player's presses one host frame takes;
const PENDING_MAX = 8;            // the next ones wait, up to this many (past that, they are sent again)
const PICTURE_GAP_MS = 16;        // pictures go at most this often (a display frame: a lost one
                                  // leaves the second screen a gap of two, and 100 ms is its most),
const FRAME_WAIT_MS = 8;          // at a frame of the game's, which comes every few ms in play: a
                                  // flush waits this much longer for one before its timer does it
const FLUSH_BYTES = 16384;        // pictures sent at once, at most
const RATE_BYTES_S = 48000;       // and over a second (repairs included)
const DIRTY_MAX = 16;             // changed rectangles kept apart; past that, one around all
const BUFFERED_MAX = 65536;       // bytes the channel may hold unsent before pictures wait
const REPAIR_MIN_MS = 120;        // a picture no report has shown to have come in this
const REPAIR_RTTS = 1.5;          // (or this many round trips, if longer) is sent again
const REPEAT_AFTER_MS = 20;       // the last picture before the host's holds still goes once more after this
const PATH_MS = 2000;             // the status line's round trip, this often
const SEAT_TOKEN = /^[0-9a-f]{32}$/;

const WAITING = 'Open the join link on the other device, or scan its QR code.';
const NO_SERVER = 'No signalling server answers: the game goes on alone.';

const body = document.body;
const canvas = document.getElementById('screen');
const W = canvas.width, H = canvas.height;
const PADDLE = { U: 'rightUp', D: 'rightDown' };

let host = null;   // { peer, id, server, servers, iceServers, seat } while inviting
let image = null;  // the canvas's pixels, as the game last showed them
let flushed = -Infinity;  // when pictures last went (performance.now())
let due = Infinity;       // when the next flush is to look, and its timer
let timer = null;

const invite = element('button', { id: 'invite', type: 'button' }, 'Invite a second player');
const invitation = element('div', { id: 'invitation', hidden: '' });
const link = element('a', { id: 'join-link', target: '_blank', rel: 'noopener' }, 'Join link');
const qr = element('img', { id: 'join-qr', alt: 'QR code of the join link' });
const close = element('button', { id: 'invitation-close', type: 'button' }, 'Close');
invitation.append(link, qr, close);

const here = () => host?.seat && !host.seat.away && host.seat.channel?.readyState === 'open';

// --- The seat ------------------------------------------------------------------
// { token, conn, channel, beat, away (timer), held, pending, taken (the
//   presses taken, by number), number (the last picture's), sent (number ->
//   { rects, at }), dirty, budget, rtt, lead, path }

function newSeat(token) {
  return { token, conn: null, channel: null, beat: null, away: null, held: {}, pending: [], taken: 0,
           number: 0, sent: new Map(), dirty: [], budget: FLUSH_BYTES, filled: performance.now(),
           rtt: null, lead: '', path: null, pathTimer: null };
}

function guestIs(state) {
  body.dataset.guest = state;
}

function tellPath(seat) {
  if (host?.seat !== seat || seat.away) return;
  say(seat.path ? `${seat.lead}: ${pathWords(seat.path)}` : seat.lead);
}

async function watchPath(seat, conn) {
  const p = await pathOf(conn.peerConnection);
  if (host?.seat !== seat || seat.conn !== conn) return;
  if (p) {
    seat.path = p;
    if (p.rtt !== null) seat.rtt = p.rtt;
    body.dataset.peerPath = p.path;
  }
  tellPath(seat);
}

function key(seat, [letter, down]) {
  const sym = keys[PADDLE[letter]];  // told by the game as it starts
  if (sym === undefined) return;
  seat.held[letter] = down;
  pressKey(sym, down);
}

function releaseKeys(seat) {
  seat.pending = [];
  for (const [letter, down] of Object.entries(seat.held)) if (down) key(seat, [letter, false]);
  seat.held = {};
}

// --- Pictures out ----------------------------------------------------------------

const touches = (a, b) => a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
function union(a, b) {
  const x = Math.min(a.x, b.x), y = Math.min(a.y, b.y);
  return { x, y, w: Math.max(a.x + a.w, b.x + b.w) - x, h: Math.max(a.y + a.h, b.y + b.h) - y };
}
// Adds r to the seat's changed rectangles, merged with those it touches.
function changed(seat, r) {
  for (let i = 0; i < seat.dirty.length; i++) {
    if (touches(seat.dirty[i], r)) {
      r = union(seat.dirty.splice(i, 1)[0], r);
      i = -1;
    }
  }
  seat.dirty.push(r);
  if (seat.dirty.length > DIRTY_MAX) seat.dirty = [seat.dirty.reduce(union)];
}

// The next flush at `at` at the latest: by default as soon as the
// pictures' pace allows. The first frame of the game's that finds it due
// flushes (frame()); the timer, a little later, is for a game that holds
// still.
function schedule(at = flushed + PICTURE_GAP_MS) {
  if (at >= due) return;
  clearTimeout(timer);
  due = at;
  timer = setTimeout(flush, Math.max(0, at + FRAME_WAIT_MS - performance.now()));
}

// How long a picture may go without a report showing it came.
const lateAfter = (seat) => Math.max(REPAIR_MIN_MS, REPAIR_RTTS * (seat.rtt || 0) + REPAIR_MIN_MS / 2);

// Pictures that no report has shown to have come within a few round trips
// are taken as lost: their rectangles are changed again.
function repairLate(seat, now) {
  const late = lateAfter(seat);
  for (const [n, sent] of seat.sent) {
    if (now - sent.at < late) break;  // in the order they were sent
    seat.sent.delete(n);
    sent.rects.forEach((r) => changed(seat, r));
  }
}

// Sends what changed since the last pictures, as the canvas holds it now:
// pictures of one packet each, up to FLUSH_BYTES and what the rate leaves;
// the rest PICTURE_GAP_MS later. The last pictures before the host's
// holds still go once more: no later one would show them lost, and a
// second screen would otherwise wait for the repair.
function flush() {
  clearTimeout(timer);
  due = Infinity;
  const seat = host?.seat;
  if (!here() || !image || !image.data.length) return;
  const now = performance.now();
  repairLate(seat, now);
  const last = seat.sent.get(seat.number);
  const repeat = !seat.dirty.length && last && !last.repeat && now - last.at >= REPEAT_AFTER_MS;
  if (repeat) last.rects.forEach((r) => changed(seat, r));
  if (seat.dirty.length) sendPictures(seat, now, repeat);
  // Next: what is left and the last picture's repeat, at the pictures'
  // pace; then a look for pictures lost, when the oldest would be late.
  const newest = seat.sent.get(seat.number);
  if (seat.dirty.length || (newest && !newest.repeat)) schedule(now + PICTURE_GAP_MS);
  else if (seat.sent.size) schedule(seat.sent.values().next().value.at + lateAfter(seat));
}

// Sends the seat's changed rectangles, as pictures of one packet each, up
// to FLUSH_BYTES and what the rate leaves.
function sendPictures(seat, now, repeat) {
  seat.budget = Math.min(FLUSH_BYTES, seat.budget + (now - seat.filled) * RATE_BYTES_S / 1000);
  seat.filled = now;
  if (seat.channel.bufferedAmount > BUFFERED_MAX || seat.budget <= 0) return;
  let parts = [], rects = [], size = PICTURE_HEAD;
  const out = () => {
    if (!parts.length) return;
    seat.number++;
    send(seat.channel, picture(seat.number, seat.taken, parts));
    seat.beat?.said();
    flushed = now;
    seat.sent.set(seat.number, { rects, at: now, repeat });
    seat.budget -= size;
    parts = [];
    rects = [];
    size = PICTURE_HEAD;
  };
  while (seat.dirty.length && seat.budget > size) {
    for (const { r, part } of encodeParts(image.data, image.width, seat.dirty.shift())) {
      if (size + part.length > PICTURE_BYTES || parts.length === RECTS_MAX) out();
      parts.push(part);
      rects.push(r);
      size += part.length;
    }
  }
  out();
  // Older pictures than REPORTED can no longer be told of: as good as lost.
  for (const [n, sent] of seat.sent) {
    if (n > seat.number - REPORTED) break;
    seat.sent.delete(n);
    sent.rects.forEach((r) => changed(seat, r));
  }
}

// The game showed rectangle x, y, w, h of the canvas's pixels.
function shown(pixels, x, y, w, h) {
  image = pixels;
  if (!host?.seat) return;
  changed(host.seat, { x, y, w, h });
  if (here()) schedule();
}

const state = () => (document.hidden ? PAUSED : SCREENS.includes(screen()) ? screen() : 'loading');
function tellState() {
  if (!here()) return;
  flush();  // the picture first, then what it means
  send(host.seat.conn, state());
}

// --- Presses and reports in -----------------------------------------------------

// Each frame of the host's game, as its screen flips. The game reads its
// input once a frame, with one flip between two reads: a press that came
// during a play frame's pause (before the flip) is read at the next frame,
// as the host's own key would be; in the menu (which waits for the display
// after the flip) one display frame later.
function frame() {
  const seat = host?.seat;
  if (!seat) return;
  for (let n = 0; seat.pending.length && n < PRESSES_PER_FRAME; n++) key(seat, seat.pending.shift());
  if (performance.now() >= due) flush();
}

// A report: the pictures that came and those lost, and presses, each
// taken once, in order (one that finds the queue full comes again).
function fromReport(seat, r) {
  const bit = (i) => (i < 32 ? (r.came[0] >>> i) & 1 : (r.came[1] >>> (i - 32)) & 1);
  for (const [n, sent] of seat.sent) {
    if (n > r.last) break;
    seat.sent.delete(n);
    const i = r.last - 1 - n;
    if (n !== r.last && (i >= REPORTED || !bit(i))) sent.rects.forEach((rect) => changed(seat, rect));
  }
  if (seat.dirty.length) schedule();
  if (!r.presses.length) return;
  r.presses.forEach((p, i) => {
    if (r.first + i === seat.taken + 1 && seat.pending.length < PENDING_MAX) {
      seat.pending.push(PRESSES[p]);
      seat.taken++;
    }
  });
  send(seat.channel, taken(seat.taken));
}

function heard(seat) {
  seat.beat?.heard();
  if (seat.away) back(seat);
}

// Words on PeerJS's channel from the second player: the heartbeat and bye.
function fromGuestWords(seat, data) {
  heard(seat);
  if (data === BYE) left(seat);
}

function fromGuestChannel(seat, channel, data) {
  if (host?.seat !== seat || seat.channel !== channel) return;
  heard(seat);
  const r = decodeReport(data);
  if (r) fromReport(seat, r);
}

// --- Comings and goings -------------------------------------------------------

// The second player's network went quiet: their seat waits for them
// SEAT_KEPT_MS. Their presses already taken go on into the game, and
// their keys stay as they are: their releases come with them.
function away(seat) {
  if (seat.away || host?.seat !== seat) return;
  seat.away = setTimeout(() => left(seat), SEAT_KEPT_MS);
  guestIs('away');
  say('The second player\'s connection dropped: their seat is kept for 10 seconds.');
}

function back(seat) {
  clearTimeout(seat.away);
  seat.away = null;
  guestIs('here');
  seat.lead = 'Second player back';
  seat.dirty = [{ x: 0, y: 0, w: W, h: H }];
  seat.sent.clear();
  tellPath(seat);
  tellState();
}

// The second player is gone: their keys that are down come up. A device
// whose channel never opened leaves the invitation waiting, as it was.
function left(seat) {
  if (host?.seat !== seat) return;
  const joinedBefore = seat.beat !== null;
  seat.beat?.stop();
  clearTimeout(seat.away);
  clearInterval(seat.pathTimer);
  releaseKeys(seat);
  host.seat = null;
  seat.conn?.close();
  seat.channel?.close();
  guestIs('none');
  delete body.dataset.peerPath;
  say(joinedBefore ? 'Second player left' : WAITING);
}

function joined(seat, conn) {
  if (host?.seat !== seat || seat.conn !== conn) return;
  invitation.hidden = true;
  const again = seat.beat !== null;
  seat.beat?.stop();
  seat.beat = heartbeat(() => send(conn, HEARTBEAT), () => (document.hidden ? PAUSED_SILENT_MS : AWAY_AFTER_MS),
                        () => away(seat));
  clearTimeout(seat.away);
  seat.away = null;
  guestIs('here');
  seat.lead = again ? 'Second player back' : 'Second player joined';
  seat.dirty = [{ x: 0, y: 0, w: W, h: H }];
  seat.sent.clear();
  clearInterval(seat.pathTimer);
  seat.pathTimer = setInterval(() => watchPath(seat, conn), PATH_MS);
  watchPath(seat, conn);
  tellPath(seat);
  tellState();
}

// The seat's connection, new or after the second player's network came
// back (the old one is let go).
function seatOn(seat, conn) {
  const old = seat.conn;
  seat.conn = conn;
  seat.channel?.close();
  const channel = seat.channel = picturesChannel(conn);
  const candidates = candidatesOf(conn.peerConnection);
  old?.close();
  channel.onmessage = (e) => fromGuestChannel(seat, channel, e.data);
  channel.onopen = () => { if (conn.open) joined(seat, conn); };
  conn.on('open', () => { if (channel.readyState === 'open') joined(seat, conn); });
  conn.on('data', (data) => { if (host?.seat === seat && seat.conn === conn) fromGuestWords(seat, data); });
  conn.on('close', () => { if (host?.seat === seat && seat.conn === conn) left(seat); });
  conn.on('error', () => {});
  setTimeout(() => {
    if (host?.seat !== seat || seat.conn !== conn || conn.open) return;
    const why = failureOf(candidates, host.iceServers);
    body.dataset.peerFailure = why;
    if (seat.beat) return;  // a second player coming back: their seat's own time runs
    left(seat);
    say(`A second player tried to join. ${FAILURES[why]}`);
  }, OPEN_MS);
}

// A device that comes while one plays is told the game is full.
function refuse(conn) {
  conn.on('open', () => {
    send(conn, FULL);
    setTimeout(() => conn.close(), 1000);
  });
}

function incoming(me, conn) {
  if (host !== me) return conn.close();
  const token = conn.metadata?.seat;
  if (typeof token !== 'string' || !SEAT_TOKEN.test(token)) return conn.close();
  if (me.seat && me.seat.token !== token) return refuse(conn);
  if (!me.seat) me.seat = newSeat(token);
  seatOn(me.seat, conn);
}

function stopHosting() {
  if (!host) return;
  const me = host;
  if (me.seat) {
    send(me.seat.conn, BYE);
    left(me.seat);
  }
  me.stopRejoining?.();
  me.peer?.close();
  host = null;
}

function showInvitation(me) {
  const url = joinLink(me.id, me.server, me.servers);
  link.href = url;
  const code = window.qrcode(0, 'M');
  code.addData(url);
  code.make();
  qr.src = code.createDataURL(4, 4);
  invitation.hidden = false;
  say(WAITING);
}

// A new invitation: a new secret, and the old one no longer joins. Once a
// second player is in, the signalling server may come and go: the game
// does not need it (a second player coming back does, and it is asked
// again meanwhile).
async function startHosting() {
  stopHosting();
  const me = host = { peer: null, id: secret(), server: null, servers: [], iceServers: [], seat: null };
  invitation.hidden = true;
  guestIs('none');
  delete body.dataset.peerFailure;
  say('Starting the invitation...');
  const noServer = () => {
    if (host !== me) return;
    stopHosting();
    say(NO_SERVER);
  };
  let s;
  try {
    [s] = await Promise.all([settings(), load('qrcode.js')]);
  } catch {
    noServer();
    return;
  }
  if (host !== me) return;
  me.servers = s.servers;
  me.iceServers = s.iceServers;
  const opened = await openPeer(me.id, s.servers, s.iceServers, (peer) => {
    peer.on('connection', (conn) => { if (me.peer === peer) incoming(me, conn); else conn.close(); });
    peer.on('error', (e) => { if (me.peer === peer && serverError(e) && !me.seat) noServer(); });
  });
  if (host !== me) return opened?.peer.close();
  if (!opened) return noServer();
  me.peer = opened.peer;
  me.server = opened.server;
  me.stopRejoining = rejoinServer(me.peer);
  showInvitation(me);
}

// The host's page: the Invite button, its link, QR code and status line.
export function hostInvitations() {
  document.getElementById('stage').appendChild(box);
  box.append(invite, invitation, status);
  guestIs('none');
  invite.addEventListener('click', () => {
    startHosting();
    canvas.focus();
  });
  close.addEventListener('click', () => {
    invitation.hidden = true;
    canvas.focus();
  });
  bridge.onShow(shown);
  bridge.onFrame(frame);
  onScreen(tellState);
  document.addEventListener('visibilitychange', tellState);
  window.addEventListener('pagehide', stopHosting);
  window.rebondoPeer = {
    connection: () => host?.seat?.conn,
    pictures: () => host?.seat?.channel,
    peer: () => host?.peer,
  };
}
