// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The page's side of SDL's browser driver (SDL_webvideo.c, SDL_webtimer.c):
// the canvas, the keys, the page title, the clock and the pauses. Linked
// into the game with --js-library.
//
// Pauses: the game's loops never return, so a pause hands the thread back
// to the browser (Asyncify) and the game resumes when it is over. Timers
// cannot time the 3 ms frame pause: Chromium fires a 1.5 ms timeout after
// 3.5 ms or more while the game runs. So a pause is spent in turns through
// a message channel (the browser handles its events between any two), each
// checking the clock; only the part of a long pause (a serve) beyond its
// last SPIN_MS is left to a timer. An update of the screen lets the browser
// run too, unless a pause has done so since the last update: the menu
// loop, which has no pause, keeps the page alive that way, and a play
// frame pays for one turn of the browser, not two.

mergeInto(LibraryManager.library, {
  $RebondoWeb: {
    SPIN_MS: 8,       // the end of a pause, waited for in channel turns
    yielded: false,   // a pause let the browser run since the last update
    input: [],        // pending input: kind << 16 | key symbol
    channel: null,
    turn: null,       // what to run at the next channel message
    context: null,
    image: null,      // the canvas's pixels, a view of the game's memory
    flips: 0,

    // Runs fn on the browser's next turn, after the events already queued.
    nextTurn: function(fn) {
      RebondoWeb.turn = fn;
      RebondoWeb.channel.port2.postMessage(0);
    },

    // Resumes the game. Its exit() ends the run by throwing ExitStatus, once
    // the page has been told (Module.onExit): that is no error.
    resume: function(fn) {
      try {
        fn();
      } catch (e) {
        if (!(e instanceof ExitStatus)) throw e;
      }
    },

    // SDL 1.2 key symbols for the DOM's key names. Letters, digits and the
    // other printable keys are read from the key itself (below).
    NAMED: {
      'Backspace': 8, 'Tab': 9, 'Clear': 12, 'Enter': 13, 'Pause': 19, 'Escape': 27,
      'Delete': 127, 'ArrowUp': 273, 'ArrowDown': 274, 'ArrowRight': 275,
      'ArrowLeft': 276, 'Insert': 277, 'Home': 278, 'End': 279, 'PageUp': 280,
      'PageDown': 281, 'NumLock': 300, 'CapsLock': 301, 'ScrollLock': 302,
      'AltGraph': 313, 'Help': 315, 'PrintScreen': 316, 'ContextMenu': 319
    },
    // Keys whose side or place matters, by their code.
    CODES: {
      'ShiftRight': 303, 'ShiftLeft': 304, 'ControlRight': 305, 'ControlLeft': 306,
      'AltRight': 307, 'AltLeft': 308, 'MetaRight': 309, 'MetaLeft': 310,
      'NumpadDecimal': 266, 'NumpadDivide': 267, 'NumpadMultiply': 268,
      'NumpadSubtract': 269, 'NumpadAdd': 270, 'NumpadEnter': 271, 'NumpadEqual': 272
    },

    // The key symbol of a DOM key event, or 0. As on the desktop, a letter
    // is the one the keyboard layout types, in lower case whatever Shift or
    // Caps Lock say; a key that types no Latin character (a Cyrillic layout,
    // say) is read by its place on a US keyboard.
    symbol: function(e) {
      var R = RebondoWeb, m;
      if (e.code in R.CODES) return R.CODES[e.code];
      if ((m = /^Numpad([0-9])$/.exec(e.code))) return 256 + Number(m[1]);
      if ((m = /^Digit([0-9])$/.exec(e.code))) return 48 + Number(m[1]);
      if ((m = /^F([0-9]+)$/.exec(e.key)) && m[1] >= 1 && m[1] <= 15) return 281 + Number(m[1]);
      if (e.key in R.NAMED) return R.NAMED[e.key];
      if (e.key.length === 1) {
        var c = e.key.toLowerCase().charCodeAt(0);
        if (c >= 32 && c < 127) return c;
      }
      if ((m = /^Key([A-Z])$/.exec(e.code))) return m[1].toLowerCase().charCodeAt(0);
      return 0;
    },

    onKey: function(e) {
      var R = RebondoWeb;
      var sym = R.symbol(e);
      if (!sym) return;
      // Keys the page would act on itself (Space and the arrows scroll) are
      // the game's; the browser's own shortcuts are left alone.
      if (!e.ctrlKey && !e.metaKey && !(sym >= 282 && sym <= 296)) e.preventDefault();
      // Holding a key sends one press, as SDL's key repeat is off.
      if (e.repeat) return;
      R.input.push((e.type === 'keydown' ? 1 : 2) << 16 | sym);
    },
  },

  rebondo_web_start__deps: ['$RebondoWeb'],
  rebondo_web_start: function() {
    var R = RebondoWeb;
    R.channel = new MessageChannel();
    R.channel.port1.onmessage = function() {
      var fn = R.turn;
      R.turn = null;
      if (fn) R.resume(fn);
    };
    R.context = Module['canvas'].getContext('2d');
    window.addEventListener('keydown', R.onKey);
    window.addEventListener('keyup', R.onKey);
    // Losing the focus releases the keys that are down (SDL_webvideo.c).
    window.addEventListener('blur', function() { R.input.push(3 << 16); });
    window.addEventListener('focus', function() { R.input.push(4 << 16); });
    // The page's on-screen controls press and release the game's keys
    // through the same queue as the keyboard: Module.gameKey(symbol, down).
    Module['gameKey'] = function(sym, down) { R.input.push((down ? 1 : 2) << 16 | sym); };
  },

  // Hands the game its next input and tells the page of each key it takes
  // (Module.onGameKey(symbol, down)): the page learns from the menu's choices
  // that play has begun.
  rebondo_web_next_input__deps: ['$RebondoWeb'],
  rebondo_web_next_input: function() {
    var input = RebondoWeb.input.length ? RebondoWeb.input.shift() : 0;
    var kind = input >> 16;
    if ((kind === 1 || kind === 2) && Module['onGameKey']) Module['onGameKey'](input & 0xffff, kind === 1);
    return input;
  },

  rebondo_web_show__deps: ['$RebondoWeb'],
  rebondo_web_show: function(rgba, w, h, x, y, rw, rh) {
    var R = RebondoWeb, canvas = Module['canvas'];
    if (!R.image || R.image.data.buffer !== HEAPU8.buffer || R.image.data.byteOffset !== rgba ||
        R.image.width !== w || R.image.height !== h) {
      R.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h);
      if (canvas.width !== w) canvas.width = w;
      if (canvas.height !== h) canvas.height = h;
    }
    R.context.putImageData(R.image, 0, 0, x, y, rw, rh);
  },

  // After each update of the screen: counts frames and tells the page of
  // each (Module.onFlip, which the browser tests use to act at given
  // frames), then lets the browser run once.
  rebondo_web_updated__deps: ['$RebondoWeb'],
  rebondo_web_updated: function(frame) {
    var R = RebondoWeb;
    var counted = function() {
      if (!frame) return;
      R.flips++;
      if (Module['onFlip']) Module['onFlip'](R.flips);
    };
    if (R.yielded) {
      R.yielded = false;
      counted();
      return;
    }
    // Called again as the game resumes; the work is done the first time.
    return Asyncify.handleSleep(function(wakeUp) {
      counted();
      R.nextTurn(function() { wakeUp(0); });
    });
  },

  rebondo_web_now: function() {
    return performance.now();
  },

  rebondo_web_sleep__deps: ['$RebondoWeb'],
  rebondo_web_sleep: function(ms) {
    var R = RebondoWeb;
    return Asyncify.handleSleep(function(wakeUp) {
      var end = performance.now() + ms;
      R.yielded = true;
      var step = function() {
        var left = end - performance.now();
        if (left <= 0) wakeUp(0);
        else if (left > R.SPIN_MS) setTimeout(R.resume, left - R.SPIN_MS, step);
        else R.nextTurn(step);
      };
      R.nextTurn(step);
    });
  },

  rebondo_web_set_title: function(title) {
    var end = title;
    while (HEAPU8[end]) end++;
    document.title = new TextDecoder().decode(HEAPU8.subarray(title, end));
  },
});
