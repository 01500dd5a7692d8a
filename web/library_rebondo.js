// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The page's side of SDL's browser driver (SDL_webvideo.c, SDL_webtimer.c):
// the canvas, the keys, the page title, the clock and the pauses. Linked
// into the game with --js-library.
//
// Pauses: the game's loops never return, so a pause hands the thread back
// to the browser (Asyncify), which handles its events meanwhile, and the
// game resumes when it is over. A pause is paced against the time it should
// end, its deadline, not only its length: a timer takes whole milliseconds
// and fires a little late, never early (3 ms take about 3.25), so each pause
// asks its timer for the whole milliseconds that land nearest the deadline,
// by the lateness its timers have shown so far, and waits for whatever is
// left, if anything, in turns through a message channel: the only spinning,
// counted in `spun`. What a pause overran its deadline by is taken from the
// next one of the same length (up to one timer's step, CARRY_MS; the serve
// pause keeps its whole length), so that timers' lateness does not add up
// frame after frame: over a run, the game's frames last their pauses, as on
// the desktop, while the page sleeps through nearly all of them.
//
// Updates: a frame that no pause has preceded since the last one (the menu
// loop, which has no pause) waits for the browser's next display frame, so
// the menu redraws at the display's rate and spends nothing in between; a
// play frame follows its pause at once, and an update that is no frame
// (SDL's own, as the video mode is set) does not wait at all.
//
// A hidden page (another tab, a minimised window, a locked phone) stops the
// game's time, as the system does to a suspended process: the game is kept
// at its next hand-over, the clock leaves out the hidden span, and when the
// page shows again the game goes on where it stopped, the rest of its pause
// still to come.

mergeInto(LibraryManager.library, {
  $RebondoWeb: {
    yielded: false,   // a pause let the browser run since the last update
    hiddenAt: null,   // performance.now() when the page was hidden, while it is
    lost: 0,          // ms the page has spent hidden, left out of the game's clock
    parked: null,     // the game's next step, kept while the page is hidden
    input: [],        // pending input: kind << 16 | key symbol
    kinds: null,      // the input kinds' numbers, as SDL_webvideo.c names them
    screen: 0,        // the name of the screen the last frame showed (a C string)
    padsDue: true,    // the pads are still to be read in this frame
    channel: null,
    turn: null,       // what to run at the next channel message
    context: null,
    image: null,      // the canvas's pixels, a view of the game's memory
    flips: 0,
    CARRY_MS: 1,      // at most this much of a pause's overrun is taken from the next
    late: 0,          // how far the last pause overran its deadline
    lastPause: 0,     // its length: only a pause as long takes the overrun back
    timerLate: 0.25,  // how late a timer fires, on average (ms), learnt as they fire
    spun: 0,          // ms that pauses have waited in channel turns rather than asleep
    pauses: 0,

    // Runs fn on the browser's next turn, after the events already queued.
    nextTurn: function(fn) {
      RebondoWeb.turn = fn;
      RebondoWeb.channel.port2.postMessage(0);
    },

    // Runs fn after ms whole milliseconds. The scheduler's delayed tasks
    // keep their delay however they follow each other; a timeout set from a
    // timeout's callback is stretched to 4 ms after a few in a row, so where
    // there is no scheduler the timeout is set from a channel turn.
    // Each firing teaches how late timers fire (a moving average, a stall
    // of the whole page counted as one step at most).
    later: function(fn, ms) {
      var R = RebondoWeb, due = performance.now() + ms;
      var fired = function() {
        R.timerLate += (Math.min(performance.now() - due, 1) - R.timerLate) / 16;
        fn();
      };
      if (typeof scheduler !== 'undefined' && scheduler.postTask) {
        scheduler.postTask(function() { R.resume(fired); }, { delay: ms });
      } else {
        R.nextTurn(function() { setTimeout(R.resume, ms, fired); });
      }
    },

    // The game's clock, in ms: the page's, less the time it spent hidden.
    now: function() {
      var R = RebondoWeb;
      return (R.hiddenAt === null ? performance.now() : R.hiddenAt) - R.lost;
    },

    // Runs the game's next step now, or once the page shows again. The page
    // counts as hidden from one visibilitychange event to the next (the
    // browser may change document.hidden some time before it sends one),
    // each timed as the browser made it (its timeStamp), not as this
    // listener, after the page's others, happens to run.
    carryOn: function(fn) {
      if (RebondoWeb.hiddenAt !== null) RebondoWeb.parked = fn;
      else fn();
    },

    onVisibility: function(e) {
      var R = RebondoWeb, fn;
      if (document.hidden) {
        if (R.hiddenAt === null) R.hiddenAt = e.timeStamp;
        // Keys that are down are released, as on losing the focus.
        R.input.push(R.kinds.focusLost << 16);
        return;
      }
      if (R.hiddenAt !== null) R.lost += Math.max(0, e.timeStamp - R.hiddenAt);
      R.hiddenAt = null;
      if (document.hasFocus()) R.input.push(R.kinds.focusGained << 16);
      fn = R.parked;
      R.parked = null;
      if (fn) R.nextTurn(fn);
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
      R.input.push((e.type === 'keydown' ? R.kinds.keyDown : R.kinds.keyUp) << 16 | sym);
    },

    // A C string of the game's memory.
    text: function(at) {
      var end = at;
      while (HEAPU8[end]) end++;
      return new TextDecoder().decode(HEAPU8.subarray(at, end));
    },
  },

  rebondo_web_start__deps: ['$RebondoWeb'],
  rebondo_web_start: function(keyDown, keyUp, focusLost, focusGained) {
    var R = RebondoWeb;
    R.kinds = { keyDown: keyDown, keyUp: keyUp, focusLost: focusLost, focusGained: focusGained };
    R.channel = new MessageChannel();
    R.channel.port1.onmessage = function() {
      var fn = R.turn;
      R.turn = null;
      if (fn) R.resume(fn);
    };
    R.context = Module['canvas'].getContext('2d');
    if (document.hidden) R.hiddenAt = performance.now();
    window.addEventListener('keydown', R.onKey);
    window.addEventListener('keyup', R.onKey);
    // Losing the focus releases the keys that are down (SDL_webvideo.c).
    window.addEventListener('blur', function() { R.input.push(R.kinds.focusLost << 16); });
    window.addEventListener('focus', function() { R.input.push(R.kinds.focusGained << 16); });
    document.addEventListener('visibilitychange', R.onVisibility);
    // The page's on-screen controls, pads and second player press and
    // release the game's keys through the same queue as the keyboard:
    // Module.gameKey(symbol, down). The hooks the page sets and these two
    // are listed in page/bridge.js.
    Module['pace'] = function() { return { pauses: R.pauses, spun: R.spun }; };
    Module['gameKey'] = function(sym, down) { R.input.push((down ? R.kinds.keyDown : R.kinds.keyUp) << 16 | sym); };
  },

  // The game's key symbols, told once as the game starts (tell_page.cpp),
  // for the page's on-screen controls: Module.onGameKeys({ match, ... }).
  rebondo_web_game_keys: function(match, practice, quit, leftUp, leftDown, rightUp, rightDown, endGame) {
    if (Module['onGameKeys']) {
      Module['onGameKeys']({ match: match, practice: practice, quit: quit, leftUp: leftUp, leftDown: leftDown,
                             rightUp: rightUp, rightDown: rightDown, endGame: endGame });
    }
  },

  // Hands the game its next input and tells the page of each key it takes
  // (Module.onGameKey(symbol, down), which the browser tests record).
  // Gamepads (page/pad.js) are read here once per frame, before the game's
  // first input of it, and not while the page is hidden: Module.readPads,
  // set only while a pad is connected, turns what they show into keys in
  // the input queue, given the screen whose keys they press.
  rebondo_web_next_input__deps: ['$RebondoWeb', 'rebondo_web_pad_screen'],
  rebondo_web_next_input: function() {
    var R = RebondoWeb;
    if (R.padsDue) {
      R.padsDue = false;
      if (Module['readPads'] && R.hiddenAt === null) Module['readPads'](R.text(_rebondo_web_pad_screen()));
    }
    var input = R.input.length ? R.input.shift() : 0;
    var kind = input >> 16;
    if ((kind === R.kinds.keyDown || kind === R.kinds.keyUp) && Module['onGameKey']) {
      Module['onGameKey'](input & 0xffff, kind === R.kinds.keyDown);
    }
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
    // What the canvas shows, for a second player's page (page/host.js).
    if (Module['onShow']) Module['onShow'](R.image, x, y, rw, rh);
  },

  // After each update of the screen. An update that is no frame (SDL's own
  // small ones, the cursor's, as the video mode is set) goes straight on. A
  // frame is counted and told to the page (Module.onFlip, which the browser
  // tests use to act at given frames), with the screen it shows when that
  // changes (Module.onScreen, 'menu' or 'play'); then, unless a pause has
  // just let the browser run, the game waits for its next display frame.
  rebondo_web_updated__deps: ['$RebondoWeb'],
  rebondo_web_updated: function(frame, screen) {
    var R = RebondoWeb;
    var counted = function() {
      R.padsDue = true;
      if (screen !== R.screen) {
        R.screen = screen;
        if (Module['onScreen']) Module['onScreen'](R.text(screen));
      }
      R.flips++;
      if (Module['onFrame']) Module['onFrame'](R.flips);  // page/host.js
      if (Module['onFlip']) Module['onFlip'](R.flips);
    };
    // An update that is no frame does not wait: the game's first frame is
    // not kept waiting for a display frame after SDL's own.
    if (!frame) return;
    if (R.yielded) {
      R.yielded = false;
      counted();
      return;
    }
    // Called again as the game resumes; the work is done the first time.
    return Asyncify.handleSleep(function(wakeUp) {
      counted();
      requestAnimationFrame(function() {
        R.resume(function() {
          R.carryOn(function() { wakeUp(0); });
        });
      });
    });
  },

  rebondo_web_now__deps: ['$RebondoWeb'],
  rebondo_web_now: function() {
    return RebondoWeb.now();
  },

  // A pause of ms, paced against its deadline (see the top of this file).
  // Module.pace() tells the benchmark what the pauses cost: how many there
  // were and the ms they spent in channel turns.
  rebondo_web_sleep__deps: ['$RebondoWeb'],
  rebondo_web_sleep: function(ms) {
    var R = RebondoWeb;
    return Asyncify.handleSleep(function(wakeUp) {
      var carry = ms === R.lastPause ? Math.min(R.late, R.CARRY_MS) : 0;
      var end = R.now() + ms - carry, turnsFrom = null;
      R.lastPause = ms;
      R.yielded = true;
      var step = function() {
        var now = R.now(), left = end - now, whole = Math.round(left - R.timerLate);
        if (R.hiddenAt !== null) {
          R.parked = step;
        } else if (whole >= 1 && turnsFrom === null) {
          R.later(step, whole);
        } else if (left > 0) {
          if (turnsFrom === null) turnsFrom = now;
          R.nextTurn(step);
        } else {
          if (turnsFrom !== null) R.spun += now - turnsFrom;
          R.pauses++;
          R.late = now - end;
          wakeUp(0);
        }
      };
      step();
    });
  },

  rebondo_web_set_title__deps: ['$RebondoWeb'],
  rebondo_web_set_title: function(title) {
    document.title = RebondoWeb.text(title);
  },
});
