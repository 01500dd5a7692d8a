// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The link between the host's device and the second player's: WebRTC
// through PeerJS (its client, peerjs.min.js, loaded only when a page first
// needs it), with the options the site serves beside the page in peer.json:
//   servers     PeerJS signalling servers, relative to the page or absolute
//               (default peerjs/ of the page's own server, as tools/play web
//               serves it; an older "server" names one). The host takes the
//               first that answers, and the join link names it (via).
//   ice         where to ask for the ICE servers (STUN, and TURN relays with
//               credentials that expire within hours): { iceServers, ttl }
//   iceServers  the ICE servers where that is missing or fails (default
//               none: two devices of one network find each other alone)
// A link is two data channels: PeerJS's own, reliable and ordered, for the
// words, and beside it on the same connection one that is unordered and
// never sends anything again, for pictures and presses (wire.js), so that
// nothing waits behind a lost packet. Both sides say they are there every
// HEARTBEAT_MS, unless something else of theirs went in the last half of
// it (a packet less each way, and its acknowledgement).
const HEARTBEAT_MS = 1000;
const SERVER_MS = 4000;     // a signalling server's answer, at most, before the next is tried
const PICTURES_ID = 100;    // the unordered channel's number, the same on both sides
const DEFAULTS = { servers: ['peerjs/'], ice: null, iceServers: [] };

// A new element of the page's, with its attributes and text.
export function element(tag, attributes, text) {
  const e = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) e.setAttribute(name, value);
  if (text) e.textContent = text;
  return e;
}

const loaded = new Map();
export function load(src) {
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

const fetchJson = (url) => fetch(url, { cache: 'no-store' }).then((r) => (r.ok ? r.json() : null)).catch(() => null);
const listOf = (x) => (Array.isArray(x) ? x.filter((s) => typeof s === 'string' && s) : []);

// peer.json's settings (missing or broken: the defaults), the ICE servers
// asked for, and PeerJS loaded: { servers, iceServers }.
export async function settings() {
  const [, read] = await Promise.all([load('peerjs.min.js'), fetchJson('peer.json')]);
  const s = { ...DEFAULTS, ...(read && typeof read === 'object' ? read : {}) };
  let servers = listOf(read?.servers);
  if (!servers.length && typeof s.server === 'string' && s.server) servers = [s.server];
  if (!servers.length) servers = DEFAULTS.servers;
  let iceServers = Array.isArray(s.iceServers) ? s.iceServers : [];
  if (typeof s.ice === 'string') {
    const asked = await fetchJson(new URL(s.ice, location.href));
    if (asked && Array.isArray(asked.iceServers)) iceServers = asked.iceServers;
  }
  return { servers: servers.map((server) => new URL(server, location.href).href), iceServers };
}

function peerOptions(server, iceServers) {
  const url = new URL(server);
  const secure = url.protocol === 'https:' || url.protocol === 'wss:';
  return { host: url.hostname, port: Number(url.port) || (secure ? 443 : 80), path: url.pathname,
           secure, key: 'peerjs', debug: 0, config: { iceServers } };
}

// PeerJS gives up a peer, closing its connections, on some signalling
// errors: a peer whose game is on only lets its server go (and asks it
// again later), while close() ends it.
function keepConnections(peer) {
  const destroy = peer.destroy.bind(peer);
  peer.destroy = () => peer.disconnect();
  peer.close = destroy;
}

const SERVER_ERRORS = ['network', 'server-error', 'socket-error', 'socket-closed', 'unavailable-id',
                       'browser-incompatible'];
export const serverError = (e) => SERVER_ERRORS.includes(e.type);

// A PeerJS peer with this id on the first of `servers` that answers:
// { peer, server }, or null when none does. `seen(peer)` is
// called with each peer tried, for its other events.
export async function openPeer(id, servers, iceServers, seen = () => {}) {
  for (const server of servers) {
    const peer = new window.Peer(id, peerOptions(server, iceServers));
    keepConnections(peer);
    seen(peer);
    const opened = await new Promise((resolve) => {
      const timer = setTimeout(() => resolve(false), SERVER_MS);
      peer.once('open', () => { clearTimeout(timer); resolve(true); });
      peer.once('error', (e) => {
        if (!peer.open && e.type !== 'peer-unavailable') { clearTimeout(timer); resolve(false); }
      });
    });
    if (opened) return { peer, server };
    peer.close();
  }
  return null;
}

// While the peer has lost its signalling server, asks it again every
// HEARTBEAT_MS * 2 (a second player coming back joins through it), until
// stopped.
export function rejoinServer(peer) {
  const timer = setInterval(() => {
    if (peer.destroyed) clearInterval(timer);
    else if (peer.disconnected) {
      try {
        peer.reconnect();
      } catch {}
    }
  }, HEARTBEAT_MS * 2);
  return () => clearInterval(timer);
}

export function send(channel, data) {
  try {
    if (channel && channel.readyState !== 'closing' && channel.readyState !== 'closed') channel.send(data);
  } catch {}  // a channel closing under us: its close event follows
}

// The unordered channel beside PeerJS's connection `conn`: made by both
// sides alike, as soon as the connection has its RTCPeerConnection.
export function picturesChannel(conn) {
  const channel = conn.peerConnection.createDataChannel('pictures', {
    negotiated: true, id: PICTURES_ID, ordered: false, maxRetransmits: 0,
  });
  channel.binaryType = 'arraybuffer';
  return channel;
}

// Calls gone() once the other side has been silent for silence() ms, and
// meanwhile says we are there (on PeerJS's channel) every HEARTBEAT_MS,
// unless something else went to them (said()) in the last half of it: the
// other side takes any message as a sign of life, and never waits more
// than one and a half.
export function heartbeat(say, silence, gone) {
  let heard = performance.now(), said = heard;
  const timer = setInterval(() => {
    const now = performance.now();
    if (now - heard > silence()) gone();
    else if (now - said >= HEARTBEAT_MS / 2) {
      say();
      said = now;
    }
  }, HEARTBEAT_MS);
  return { heard: () => { heard = performance.now(); }, said: () => { said = performance.now(); },
           stop: () => clearInterval(timer) };
}

// The connection's path as getStats tells it: { path: 'direct' | 'relay',
// rtt: ms or null }, or null before a pair of candidates is chosen.
export async function pathOf(pc) {
  if (!pc) return null;
  let stats;
  try {
    stats = await pc.getStats();
  } catch {
    return null;
  }
  let pair = null;
  stats.forEach((s) => {
    if (s.type === 'transport' && s.selectedCandidatePairId) pair = stats.get(s.selectedCandidatePairId);
  });
  if (!pair) stats.forEach((s) => { if (s.type === 'candidate-pair' && s.nominated && s.state === 'succeeded') pair = s; });
  if (!pair) return null;
  const local = stats.get(pair.localCandidateId), remote = stats.get(pair.remoteCandidateId);
  const relayed = local?.candidateType === 'relay' || remote?.candidateType === 'relay';
  const rtt = pair.currentRoundTripTime;
  return { path: relayed ? 'relay' : 'direct', rtt: rtt === undefined ? null : Math.round(rtt * 1000) };
}

// The path in a player's words: "directly, 12 ms there and back".
export function pathWords({ path, rtt }) {
  const how = path === 'relay' ? 'through the relay' : 'directly';
  return rtt === null ? how : `${how}, ${rtt} ms there and back`;
}

// What ICE gathered on this device's side of a connection, as it goes:
// { relay: a relayed address came }.
export function candidatesOf(pc) {
  const seen = { relay: false };
  pc?.addEventListener('icecandidate', (e) => {
    if (e.candidate && (e.candidate.type === 'relay' || / typ relay /.test(e.candidate.candidate))) seen.relay = true;
  });
  return seen;
}

// Why two devices that the signalling server put in touch could not reach
// each other: no-relay (the site offered no TURN server), relay-refused
// (one was offered, and gave this device no relayed address: a refused or
// expired credential, or a relay that does not answer), or unreachable.
export function failureOf(candidates, iceServers) {
  const urls = iceServers.flatMap((s) => (Array.isArray(s?.urls) ? s.urls : [s?.urls]));
  if (!urls.some((u) => /^turns?:/.test(String(u)))) return 'no-relay';
  return candidates.relay ? 'unreachable' : 'relay-refused';
}

export const FAILURES = {
  'no-relay': 'The two devices cannot reach each other, and this site has no relay to connect them through.',
  'relay-refused': 'The two devices cannot reach each other, and the site\'s relay refused to connect them.',
  'unreachable': 'The two devices cannot reach each other, not even through the site\'s relay.',
};
