// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// A second player on another device. The host's page runs the one game;
// Invite a second player opens a WebRTC data channel through PeerJS (its
// client, peerjs.min.js, and the QR encoder, qrcode.js, are loaded only
// then) and the page opened from the join link (#join=SECRET) shows the
// host's frames and sends back the right paddle's presses, nothing else.
//
// Host to second player: the changed rectangles of the screen as the host's
// canvas shows them (frames.js), gathered from the game's updates
// (Module.onShow, library_rebondo.js) and sent at most once per display
// frame; and words: the screen the host is in (menu, play, ended), paused
// while its page is hidden, full for a device that comes too late, and a
// heartbeat. Second player to host: U1 U0 D1 D0 (Up or Down pressed or
// released), the heartbeat and bye. The host takes only those, and at most
// PRESSES_PER_FRAME presses a frame (Module.onFrame), into the queue its own
// keys go into (Module.gameKey): a press enters at the host's next frame,
// as the host's own Up or Down would. Anything else is dropped unread.
//
// The signalling server is the one peer.json beside the page names
// ("server", default peerjs/ of the page's own server, as tools/play web
// serves it), with "iceServers" for WebRTC (none by default: the two
// devices find each other on their own network).
'use strict';
(function () {
  var KEY_UP = 273, KEY_DOWN = 274;  // SDL 1.2's Up and Down: the right paddle
  var HEARTBEAT_MS = 1000;           // each side says it is there this often,
  var SILENT_MS = 3500;              // and one not heard from in this long has gone
  var PAUSED_SILENT_MS = 90000;      // (a hidden page's timers may be held back)
  var PRESSES_PER_FRAME = 2;         // the second player's presses one host frame takes;
  var PENDING_MAX = 8;               // the next ones wait, up to this many
  var SECRET_BYTES = 16;             // the join link's secret: 128 random bits
  var MESSAGE_BYTES = 16384;         // a frame message takes no more rectangles past this
  var BAND_ROWS = 16;                // a large rectangle crosses in bands of this many rows
  var RECTS_MAX = 16;                // changed rectangles kept apart; past that, one around all
  var BUFFERED_MAX = 262144;         // bytes the channel may hold unsent before frames wait
  var OPEN_MS = 8000;                // the signalling server's answer, at most
  var DEFAULTS = { server: 'peerjs/', iceServers: [] };

  var PRESSES = Object.create(null);
  PRESSES.U1 = [KEY_UP, true];
  PRESSES.U0 = [KEY_UP, false];
  PRESSES.D1 = [KEY_DOWN, true];
  PRESSES.D0 = [KEY_DOWN, false];
  var CODES = Object.create(null);   // the second player's keys by DOM key name
  CODES.ArrowUp = 'U';
  CODES.ArrowDown = 'D';
  var HEARTBEAT = 'H', BYE = 'bye', FULL = 'full', PAUSED = 'paused';
  var SCREENS = ['loading', 'menu', 'play', 'ended'];

  var NO_SERVER = 'No signalling server answers: the game goes on alone.';

  var body = document.body;
  var canvas = document.getElementById('screen');
  var W = canvas.width, H = canvas.height;
  var message = document.getElementById('message');
  var Frames = window.RebondoFrames;

  function element(tag, attributes, text) {
    var e = document.createElement(tag);
    Object.keys(attributes).forEach(function (name) { e.setAttribute(name, attributes[name]); });
    if (text) e.textContent = text;
    return e;
  }
  var box = element('div', { id: 'peer' });
  var status = element('p', { id: 'peer-status', role: 'status' });

  // --- What both sides share -----------------------------------------------

  var loaded = {};
  function load(src) {
    if (!loaded[src]) {
      loaded[src] = new Promise(function (resolve, reject) {
        var script = element('script', { src: src });
        script.onload = resolve;
        script.onerror = function () { reject(new Error(src + ' did not load')); };
        document.head.appendChild(script);
      });
    }
    return loaded[src];
  }

  // PeerJS's options from peer.json (missing or broken: the defaults).
  function options() {
    var settings = fetch('peer.json').then(function (r) { return r.ok ? r.json() : {}; })
      .catch(function () { return {}; });
    return Promise.all([load('peerjs.min.js'), settings]).then(function (all) {
      var s = Object.assign({}, DEFAULTS, all[1]);
      var url = new URL(s.server, location.href);
      var secure = url.protocol === 'https:' || url.protocol === 'wss:';
      return { host: url.hostname, port: Number(url.port) || (secure ? 443 : 80), path: url.pathname,
               secure: secure, key: 'peerjs', debug: 0,
               config: { iceServers: Array.isArray(s.iceServers) ? s.iceServers : [] } };
    });
  }

  function secret() {
    var bytes = new Uint8Array(SECRET_BYTES);
    crypto.getRandomValues(bytes);
    return Array.prototype.map.call(bytes, function (b) { return (b + 0x100).toString(16).slice(1); }).join('');
  }

  function send(conn, data) {
    try {
      conn.send(data);
    } catch (ignored) {}  // a channel closing under us: its close event follows
  }

  // Calls gone() once the other side has been silent for `silence()` ms,
  // and says we are there meanwhile.
  function heartbeat(conn, silence, gone) {
    var heard = performance.now();
    var timer = setInterval(function () {
      if (performance.now() - heard > silence()) gone();
      else send(conn, HEARTBEAT);
    }, HEARTBEAT_MS);
    return {
      heard: function () { heard = performance.now(); },
      stop: function () { clearInterval(timer); },
    };
  }

  // --- The host --------------------------------------------------------------

  var host = null;      // { peer, guest, beat, held } while inviting
  var image = null;     // the canvas's pixels, as the game last showed them
  var dirty = [];       // rectangles changed since the second player last got them
  var scheduled = false;
  var pending = [];     // the second player's presses, for the game's next frames

  var invite = element('button', { id: 'invite', type: 'button' }, 'Invite a second player');
  var invitation = element('div', { id: 'invitation', hidden: '' });
  var link = element('a', { id: 'join-link', target: '_blank', rel: 'noopener' }, 'Join link');
  var qr = element('img', { id: 'join-qr', alt: 'QR code of the join link' });
  var close = element('button', { id: 'invitation-close', type: 'button' }, 'Close');
  invitation.append(link, qr, close);

  function say(text) { status.textContent = text; }

  function ready() { return host && host.guest && host.guest.open; }

  function touches(a, b) {
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
  }
  function union(a, b) {
    var x = Math.min(a.x, b.x), y = Math.min(a.y, b.y);
    return { x: x, y: y, w: Math.max(a.x + a.w, b.x + b.w) - x, h: Math.max(a.y + a.h, b.y + b.h) - y };
  }
  function changed(r) {
    for (var i = 0; i < dirty.length; i++) {
      if (touches(dirty[i], r)) {
        r = union(dirty.splice(i, 1)[0], r);
        i = -1;
      }
    }
    dirty.push(r);
    if (dirty.length > RECTS_MAX) dirty = [dirty.reduce(union)];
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
    var channel = host.guest.dataChannel;
    if (channel && channel.bufferedAmount > BUFFERED_MAX) {
      schedule();
      return;
    }
    var parts = [], size = 0;
    while (dirty.length && size < MESSAGE_BYTES && parts.length < Frames.RECTS_MAX) {
      var r = dirty.shift();
      if (r.h > BAND_ROWS) {
        dirty.unshift({ x: r.x, y: r.y + BAND_ROWS, w: r.w, h: r.h - BAND_ROWS });
        r = { x: r.x, y: r.y, w: r.w, h: BAND_ROWS };
      }
      var part = Frames.encodeRect(image.data, image.width, r);
      parts.push(part);
      size += part.length;
    }
    send(host.guest, Frames.message(parts));
    if (dirty.length) schedule();
  }

  // The game showed rectangle x, y, w, h of the canvas's pixels.
  function shown(pixels, x, y, w, h) {
    image = pixels;
    if (!ready()) return;
    changed({ x: x, y: y, w: w, h: h });
    schedule();
  }

  function state() {
    if (document.hidden) return PAUSED;
    return SCREENS.indexOf(body.dataset.screen) >= 0 ? body.dataset.screen : 'loading';
  }
  function tellState() {
    if (!ready()) return;
    flush();  // the picture first, then what it means
    send(host.guest, state());
  }

  function key(press) {
    if (!window.Module || !window.Module.gameKey) return;
    host.held[press[0]] = press[1];
    window.Module.gameKey(press[0], press[1]);
  }
  function take(press) {
    if (pending.length < PENDING_MAX) pending.push(press);
  }
  // Each frame of the host's game, as its screen flips. The game reads its
  // input once a frame, with one flip between two reads: a press that came
  // during a play frame's pause (before the flip) is read at the next frame,
  // as the host's own key would be; in the menu (which waits for the display
  // after the flip) one display frame later.
  function frame() {
    for (var n = 0; pending.length && n < PRESSES_PER_FRAME; n++) key(pending.shift());
  }

  function fromGuest(conn, data) {
    if (!host || conn !== host.guest) return;
    host.beat.heard();
    if (typeof data !== 'string' || data.length > 3) return;
    if (data === BYE) left(conn);
    else if (PRESSES[data]) take(PRESSES[data]);
  }

  // The second player is gone: its keys that are down come up.
  function left(conn) {
    if (!host || conn !== host.guest) return;
    host.beat.stop();
    host.guest = null;
    pending = [];
    Object.keys(host.held).forEach(function (sym) {
      if (host.held[sym] && window.Module && window.Module.gameKey) window.Module.gameKey(Number(sym), false);
    });
    host.held = {};
    conn.close();
    say('Second player left');
  }

  function joined(conn) {
    if (!host || conn !== host.guest) return;
    host.beat = heartbeat(conn, function () { return SILENT_MS; }, function () { left(conn); });
    invitation.hidden = true;
    say('Second player joined');
    dirty = [{ x: 0, y: 0, w: W, h: H }];
    tellState();
  }

  // A device that comes while one plays is told the game is full.
  function refuse(conn) {
    conn.on('open', function () {
      send(conn, FULL);
      setTimeout(function () { conn.close(); }, HEARTBEAT_MS);
    });
  }

  function stopHosting() {
    if (!host) return;
    if (host.guest) {
      send(host.guest, BYE);
      left(host.guest);
    }
    host.peer.destroy();
    host = null;
  }

  function startHosting() {
    stopHosting();
    var id = secret();
    var me = host = { peer: null, guest: null, beat: null, held: {} };
    invitation.hidden = true;
    say('Starting the invitation...');
    var noServer = function () {
      if (host !== me) return;
      stopHosting();
      say(NO_SERVER);
    };
    Promise.all([options(), load('qrcode.js')]).then(function (all) {
      if (host !== me) return;
      var peer = me.peer = new window.Peer(id, all[0]);
      var late = setTimeout(noServer, OPEN_MS);
      peer.on('open', function () {
        clearTimeout(late);
        if (host !== me) return;
        var url = new URL(location.href);
        url.hash = 'join=' + id;
        link.href = url.href;
        var code = window.qrcode(0, 'M');
        code.addData(url.href);
        code.make();
        qr.src = code.createDataURL(4, 4);
        invitation.hidden = false;
        say('Open the join link on the other device, or scan its QR code.');
      });
      peer.on('connection', function (conn) {
        if (host !== me) return conn.close();
        if (me.guest) return refuse(conn);
        me.guest = conn;
        conn.on('open', function () { joined(conn); });
        conn.on('data', function (data) { fromGuest(conn, data); });
        conn.on('close', function () { left(conn); });
        conn.on('error', function () { left(conn); });
      });
      peer.on('error', function (e) {
        if (['network', 'server-error', 'socket-error', 'socket-closed', 'unavailable-id',
             'browser-incompatible'].indexOf(e.type) >= 0) noServer();
      });
    }).catch(noServer);
  }

  function startHost() {
    box.append(invite, invitation, status);
    invite.addEventListener('click', function () {
      startHosting();
      canvas.focus();
    });
    close.addEventListener('click', function () {
      invitation.hidden = true;
      canvas.focus();
    });
    window.Module.onShow = shown;
    window.Module.onFrame = frame;
    new MutationObserver(tellState).observe(body, { attributes: true, attributeFilter: ['data-screen'] });
    document.addEventListener('visibilitychange', tellState);
    window.addEventListener('pagehide', stopHosting);
  }

  // --- The second player ---------------------------------------------------

  var guest = null;     // { peer, conn, beat, paused }
  var picture = null;   // the host's screen, as this page shows it
  var leave = element('button', { id: 'leave', type: 'button' }, 'Leave');

  function tell(text) { message.textContent = text; }

  var WORDS = {
    loading: '', menu: 'The host is in the menu. You play the right paddle: Up and Down.', play: '',
    ended: 'The host\'s game has ended.', paused: 'The game is paused: the host\'s page is hidden.',
  };

  function fromHost(data) {
    guest.beat.heard();
    if (data instanceof ArrayBuffer) {
      var rects = Frames.decode(data, W, H);
      if (!rects) return;
      var context = canvas.getContext('2d');
      rects.forEach(function (r) {
        Frames.paint(picture, r);
        context.putImageData(picture, 0, 0, r.x, r.y, r.w, r.h);
      });
    } else if (data === FULL) {
      over('The game is full: a second player is already in it.');
    } else if (data === BYE) {
      over('The host has left.');
    } else if (typeof data === 'string' && Object.prototype.hasOwnProperty.call(WORDS, data)) {
      guest.paused = data === PAUSED;
      tell(WORDS[data]);
      if (data === 'ended') body.dataset.screen = 'ended';
      else body.dataset.screen = 'play';
    }
  }

  // The end of this page's part in the game, saying why.
  function over(text) {
    if (!guest) return;
    var g = guest;
    guest = null;
    if (g.beat) g.beat.stop();
    if (g.conn) {
      send(g.conn, BYE);
      g.conn.close();
    }
    if (g.peer) g.peer.destroy();
    body.dataset.screen = 'ended';
    tell(text);
  }

  function press(code, down) {
    if (guest && guest.conn && guest.conn.open) send(guest.conn, code + (down ? '1' : '0'));
  }

  function startGuest(id) {
    body.classList.add('guest');
    body.dataset.screen = 'play';
    box.append(leave);
    picture = new ImageData(W, H);
    tell('Joining the game...');
    guest = { peer: null, conn: null, beat: null, paused: false };
    var me = guest;
    // The page's right paddle buttons press through Module.gameKey.
    window.Module.gameKey = function (sym, down) {
      if (sym === KEY_UP) press('U', down);
      else if (sym === KEY_DOWN) press('D', down);
    };
    ['keydown', 'keyup'].forEach(function (type) {
      window.addEventListener(type, function (e) {
        var code = CODES[e.key];
        if (!code) return;
        e.preventDefault();
        if (!e.repeat) press(code, type === 'keydown');
      });
    });
    leave.addEventListener('click', function () { over('You have left the game.'); });
    window.addEventListener('pagehide', function () { over(''); });
    options().then(function (opts) {
      if (guest !== me) return;
      var peer = me.peer = new window.Peer(secret(), opts);
      var late = setTimeout(function () { over(NO_SERVER.replace(' goes on alone', ' cannot be joined')); }, OPEN_MS);
      peer.on('open', function () {
        if (guest !== me) return;
        var conn = me.conn = peer.connect(id, { reliable: true, serialization: 'raw' });
        conn.on('open', function () {
          clearTimeout(late);
          if (guest !== me) return;
          tell('');
          me.beat = heartbeat(conn, function () { return me.paused ? PAUSED_SILENT_MS : SILENT_MS; },
                              function () { over('The host has left.'); });
        });
        conn.on('data', function (data) { if (guest === me) fromHost(data); });
        conn.on('close', function () { if (guest === me) over('The host has left.'); });
      });
      peer.on('error', function (e) {
        clearTimeout(late);
        if (guest !== me) return;
        if (e.type === 'peer-unavailable') over('This join link is no longer open: ask the host for a new one.');
        else if (!me.conn || !me.conn.open) over(NO_SERVER.replace(' goes on alone', ' cannot be joined'));
      });
    }).catch(function () { over(NO_SERVER.replace(' goes on alone', ' cannot be joined')); });
  }

  // --- Which page this is ----------------------------------------------------

  // The join link's secret, or null on the host's page.
  function joinId() {
    var m = /^#join=([0-9a-f]+)$/.exec(location.hash);
    return m ? m[1] : null;
  }

  // Called by the page once its own script has run; true for a second
  // player's page, where the game does not start.
  window.RebondoPeer = {
    start: function () {
      document.getElementById('stage').appendChild(box);
      var id = joinId();
      if (id) startGuest(id);
      else startHost();
      return id !== null;
    },
    // For the tests: the data channel to the other side, while there is one.
    connection: function () { return guest ? guest.conn : host && host.guest; },
  };
})();
