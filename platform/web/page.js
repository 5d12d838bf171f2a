// The page's side of the browser backend (platform/web): the canvas as the window, its 2D
// context as the display, its context menu as the system menu, the page's input as messages,
// and the browser's turn once a frame. Linked into the program with --js-library.

mergeInto(LibraryManager.library, {
  $tw: {
    canvas: null,
    context: null,
    menu: null,
    events: [],   // [message, wparam, lparam], oldest first
    buttons: 0,   // the mouse buttons held, as MK_* flags
    pointer: {x: 0, y: 0},  // the pointer's last place on the page
    images: {},   // ImageData over each surface's memory, by address
    staging: null,
    // The client area the program asked for, and the one it opened with (the zoom's base). The
    // canvas shows it as large as the page has room for, centred: its pixels are the ones shown,
    // so the program's blits are scaled onto it.
    client: {width: 0, height: 0},
    base: {width: 0, height: 0},
    last: null,   // the last blit's arguments, drawn again when the page's size changes
    awake: false,
    wakeLock: null,
    wakeRequest: null,
    yields: 0,
    endWatched: false,
    // Whether the page gives the browser its turn without waiting for the next animation frame:
    // "?unpaced" in the address, or "?bench=N", which also times N frames and then ends the demo.
    unpaced: false,
    bench: null,

    post: function(message, wparam, lparam) { tw.events.push([message, wparam, lparam | 0]); },

    // The pointer's place in the client area's pixels: the canvas may show that area smaller.
    clientPoint: function(event) {
      var box = tw.canvas.getBoundingClientRect();
      var x = box.width > 0 ? Math.floor((event.clientX - box.left) * tw.client.width / box.width) : 0;
      var y = box.height > 0 ? Math.floor((event.clientY - box.top) * tw.client.height / box.height) : 0;
      return ((y & 0xFFFF) << 16) | (x & 0xFFFF);
    },

    // A key as Windows sends it: with Alt held, and Alt and F10 themselves, a system key.
    postKey: function(event, down) {
      var vk = event.keyCode;
      var system = event.altKey || vk === 0x12 || vk === 0x79;
      var lparam = 1 | (event.altKey ? 1 << 29 : 0) | (down && event.repeat ? 1 << 30 : 0) |
                   (down ? 0 : (1 << 30) | (1 << 31));
      if (vk) tw.post(down ? (system ? 0x0104 : 0x0100) : (system ? 0x0105 : 0x0101), vk, lparam);
      // What the key types: one WM_CHAR a UTF-16 unit.
      if (down && event.key.length <= 2 && Array.from(event.key).length === 1 &&
          !event.ctrlKey && !event.metaKey && !event.altKey) {
        for (var i = 0; i < event.key.length; i++) tw.post(0x0102, event.key.charCodeAt(i), 1);
      }
    },

    // The page's keys that would scroll it or move the focus away are the program's.
    ownKey: function(event) {
      return ['Tab', ' ', 'Backspace', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown',
              'PageUp', 'PageDown', 'Home', 'End'].indexOf(event.key) >= 0;
    },

    // Mouse buttons 0, 2 and 1 of the page are the left, right and middle ones.
    postButton: function(event, down) {
      var kinds = {0: [0x0001, 0x0201], 1: [0x0010, 0x0207], 2: [0x0002, 0x0204]};
      var kind = kinds[event.button];
      if (!kind) return;
      tw.buttons = down ? tw.buttons | kind[0] : tw.buttons & ~kind[0];
      tw.post(down ? kind[1] : kind[1] + 1, tw.buttons, tw.clientPoint(event));
    },

    // The room for the canvas: the visible area less a band as high as the help line at the
    // bottom and another at the top, so that the canvas is centred on the page and the help
    // stays readable.
    room: function() {
      var page = document.documentElement;
      var help = document.getElementById('help');
      var band = help && !help.hidden ? Math.ceil(help.getBoundingClientRect().height) : 0;
      return {width: page.clientWidth, height: Math.max(1, page.clientHeight - 2 * band)};
    },

    // A width x height picture as large as fits in room, never larger than it is, aspect kept.
    fitted: function(width, height, room) {
      var scale = Math.min(1, width > 0 ? room.width / width : 1,
                           height > 0 ? room.height / height : 1);
      return {width: Math.floor(width * scale), height: Math.floor(height * scale)};
    },

    // Sizes and centres the canvas for the client area and the page's current size; where the
    // canvas's own size changed, it is cleared, as a resized client area is.
    fit: function() {
      var canvas = tw.canvas;
      if (!canvas) return false;
      var shown = tw.fitted(tw.client.width, tw.client.height, tw.room());
      var page = document.documentElement;
      canvas.style.left = ((page.clientWidth - shown.width) >> 1) + 'px';
      canvas.style.top = ((page.clientHeight - shown.height) >> 1) + 'px';
      canvas.style.width = shown.width + 'px';
      canvas.style.height = shown.height + 'px';
      if (canvas.width === shown.width && canvas.height === shown.height) return false;
      canvas.width = shown.width;
      canvas.height = shown.height;
      return true;
    },

    // The page changed size: the same frame, fitted again.
    refit: function() {
      if (tw.fit() && tw.last && !tw.canvas.hidden) tw.draw.apply(null, tw.last);
      if (tw.menu && !tw.menu.hidden) tw.hideMenu();
    },

    entries: function() { return Array.prototype.slice.call(tw.menu.querySelectorAll('.entry')); },

    hideMenu: function() {
      if (!tw.menu || tw.menu.hidden) return;
      var focused = tw.menu.contains(document.activeElement);
      tw.menu.hidden = true;
      if (focused && tw.canvas && !tw.canvas.hidden) tw.canvas.focus({preventScroll: true});
    },

    // Each zoom entry says at what size it is shown where the page has no room for all of it.
    noteZooms: function() {
      var room = tw.room();
      tw.entries().forEach(function(entry) {
        var zoom = /^Zoom (\d+) x \1$/.exec(entry.querySelector('.label').textContent);
        var note = entry.querySelector('.note');
        note.textContent = '';
        if (!zoom) return;
        var f = Number(zoom[1]), width = f * tw.base.width, height = f * tw.base.height;
        var shown = tw.fitted(width, height, room);
        if (shown.width !== width || shown.height !== height) {
          note.textContent = 'shown at ' + shown.width + ' \u00d7 ' + shown.height;
        }
      });
    },

    // At (x, y), moved back inside the page where it would run off its edge; from the keyboard
    // with its first entry chosen, as a desktop's menu opens.
    showMenu: function(x, y, fromKeyboard) {
      tw.noteZooms();
      tw.menu.hidden = false;
      var page = document.documentElement;
      var right = page.clientWidth - tw.menu.offsetWidth;
      var bottom = page.clientHeight - tw.menu.offsetHeight;
      tw.menu.style.left = Math.max(0, Math.min(x, right)) + 'px';
      tw.menu.style.top = Math.max(0, Math.min(y, bottom)) + 'px';
      if (fromKeyboard) {
        tw.entries()[0].focus();
      } else {
        tw.menu.focus({preventScroll: true});
      }
    },

    // Keys while the menu is open go to the menu alone: the arrows, Home and End move, Enter or
    // the space bar chooses, Escape and Tab close it.
    menuKey: function(event) {
      var entries = tw.entries();
      var at = entries.indexOf(document.activeElement);
      var move = {ArrowDown: at + 1, ArrowUp: (at < 0 ? entries.length : at) - 1, Home: 0,
                  End: entries.length - 1}[event.key];
      if (move !== undefined) {
        entries[(move + entries.length) % entries.length].focus();
      } else if (event.key === 'Enter' || event.key === ' ') {
        if (at >= 0) entries[at].click();
      } else if (event.key === 'Escape' || event.key === 'Tab') {
        tw.hideMenu();
      } else {
        return;
      }
      event.preventDefault();
    },

    addMenuEntry: function(id, text) {
      var entry = document.createElement('div');
      entry.className = 'entry';
      entry.setAttribute('role', 'menuitem');
      entry.tabIndex = -1;
      entry.dataset.id = String(id);
      var label = document.createElement('span');
      label.className = 'label';
      label.textContent = text;
      var note = document.createElement('span');
      note.className = 'note';
      entry.appendChild(label);
      entry.appendChild(note);
      entry.addEventListener('click', function(event) {
        event.stopPropagation();
        tw.hideMenu();
        tw.post(0x0112, id, 0);  // WM_SYSCOMMAND
      });
      entry.addEventListener('mousemove', function() {
        if (document.activeElement !== entry) entry.focus({preventScroll: true});
      });
      tw.menu.appendChild(entry);
    },

    // The same pixels every frame: an ImageData that reads the surface's memory in place.
    imageOf: function(address, width, height) {
      var image = tw.images[address];
      if (!image || image.width !== width || image.height !== height ||
          image.data.buffer !== HEAPU8.buffer) {
        var bytes = new Uint8ClampedArray(HEAPU8.buffer, address, width * height * 4);
        image = tw.images[address] = new ImageData(bytes, width, height);
      }
      return image;
    },

    // A blit in the client area's coordinates onto the canvas, which may show that area smaller.
    draw: function(pixels, width, height, sx, sy, sw, sh, x, y, dw, dh) {
      var image = tw.imageOf(pixels, width, height);
      var kx = tw.client.width > 0 ? tw.canvas.width / tw.client.width : 0;
      var ky = tw.client.height > 0 ? tw.canvas.height / tw.client.height : 0;
      var left = Math.round(x * kx), top = Math.round(y * ky);
      var right = Math.round((x + dw) * kx), bottom = Math.round((y + dh) * ky);
      if (right <= left || bottom <= top) return;
      if (right - left === sw && bottom - top === sh) {
        tw.context.putImageData(image, left - sx, top - sy, sx, sy, sw, sh);
        return;
      }
      // Scaled through a canvas of the surface's size: by a whole factor pixels are repeated,
      // crisp; shrunk to fit the page, smoothed, where dropping rows would drop whole lines.
      if (!tw.staging || tw.staging.width !== width || tw.staging.height !== height) {
        tw.staging = document.createElement('canvas');
        tw.staging.width = width;
        tw.staging.height = height;
      }
      tw.staging.getContext('2d').putImageData(image, 0, 0, sx, sy, sw, sh);
      tw.context.imageSmoothingEnabled = (right - left) % sw !== 0 || (bottom - top) % sh !== 0;
      tw.context.drawImage(tw.staging, sx, sy, sw, sh, left, top, right - left, bottom - top);
    },

    // The screen wake lock, held while the program wants the screensaver off and the page is
    // shown: the browser lets it go when the page is hidden, so it is asked for again on return.
    keepAwake: function() {
      if (!tw.awake) {
        if (tw.wakeLock) tw.wakeLock.release().catch(function() {});
        tw.wakeLock = null;
        return;
      }
      if (tw.wakeLock || tw.wakeRequest || !navigator.wakeLock ||
          document.visibilityState !== 'visible') {
        return;
      }
      tw.wakeRequest = navigator.wakeLock.request('screen').then(function(lock) {
        tw.wakeRequest = null;
        if (!tw.awake) {
          lock.release().catch(function() {});
          return;
        }
        tw.wakeLock = lock;
        lock.addEventListener('release', function() {
          if (tw.wakeLock === lock) tw.wakeLock = null;
        });
      }, function() { tw.wakeRequest = null; });
    },

    startBench: function() {
      var query = new URLSearchParams(location.search);
      tw.unpaced = query.has('unpaced') || query.has('bench');
      if (query.has('bench')) {
        tw.bench = {frames: Math.max(1, parseInt(query.get('bench'), 10) || 300), warmup: 20,
                    resumed: 0, pumped: 0, scene: [], present: [], started: 0};
      }
    },

    // Called as the frame yields: the scene ran from the last resume to the pump, the presenter
    // from the pump to here.
    benchFrame: function(now) {
      var b = tw.bench;
      if (b.resumed && b.pumped) {
        if (tw.yields === b.warmup) b.started = now;
        if (tw.yields > b.warmup) {
          b.scene.push(b.pumped - b.resumed);
          b.present.push(now - b.pumped);
        }
      }
      b.pumped = 0;
      if (b.scene.length === b.frames) {
        var median = function(list) {
          var sorted = list.slice().sort(function(a, c) { return a - c; });
          return sorted[sorted.length >> 1];
        };
        var sum = function(list) { return list.reduce(function(a, c) { return a + c; }, 0); };
        var result = {frames: b.frames, scene_median_ms: median(b.scene),
                      scene_mean_ms: sum(b.scene) / b.frames, present_median_ms: median(b.present),
                      present_mean_ms: sum(b.present) / b.frames,
                      frame_wall_ms: (now - b.started) / b.frames};
        var out = document.getElementById('bench');
        if (out) out.textContent = JSON.stringify(result);
        tw.bench = null;
        tw.post(0x0010, 0, 0);  // WM_CLOSE: the run is over
      }
    },

    // Resumes the program. Its ordinary end (exit) unwinds out of here as an ExitStatus, which
    // is no error: the page has already been told through Module.onExit.
    resume: function(wakeUp) {
      // A program that returns from main after it has yielded ends there too, with main's
      // status: the runtime learns of that return only through Asyncify.
      if (!tw.endWatched) {
        tw.endWatched = true;
        var ordinary = function(error) {
          if (!error || error.name !== 'ExitStatus') throw error;
        };
        // An end through exit comes here as a rejection: no error, the page knows already.
        Asyncify.whenDone().then(function(status) {
          try {
            exit(status);
          } catch (error) {
            ordinary(error);
          }
        }, ordinary);
      }
      try {
        wakeUp();
      } catch (error) {
        if (!error || error.name !== 'ExitStatus') throw error;
      }
    },
  },

  web_display_available__deps: ['$tw'],
  web_display_available: function() {
    var canvas = Module['canvas'] || document.getElementById('canvas');
    var context = canvas && canvas.getContext ? canvas.getContext('2d', {alpha: false}) : null;
    if (!context) return 0;
    tw.canvas = canvas;
    tw.context = context;
    return 1;
  },

  web_window_create__deps: ['$tw'],
  web_window_create: function(caption, x, y, width, height) {
    var canvas = tw.canvas || Module['canvas'] || document.getElementById('canvas');
    if (!canvas) return 0;
    tw.canvas = canvas;
    tw.startBench();
    document.title = UTF8ToString(caption);
    canvas.hidden = true;
    canvas.style.position = 'absolute';
    tw.base = {width: width, height: height};
    _web_window_place(x, y, width, height);

    // The system menu: the system's own Close, then what the program appends.
    tw.menu = document.createElement('div');
    tw.menu.id = 'menu';
    tw.menu.setAttribute('role', 'menu');
    tw.menu.setAttribute('aria-label', 'The demo\'s menu');
    tw.menu.tabIndex = -1;
    tw.menu.hidden = true;
    document.body.appendChild(tw.menu);
    tw.addMenuEntry(0xF060, 'Close');  // SC_CLOSE
    tw.menu.appendChild(document.createElement('hr'));

    // The right button's release reaches the window, which may leave it to DefWindowProcA: that
    // asks the driver for the menu (web_show_menu), at the pointer.
    canvas.addEventListener('contextmenu', function(event) { event.preventDefault(); });
    canvas.addEventListener('mousedown', function(event) {
      tw.pointer = {x: event.clientX, y: event.clientY};
      if (tw.menu.hidden) tw.postButton(event, true);
    });
    // A button let go or a move outside the canvas still belongs to the window while held.
    window.addEventListener('mouseup', function(event) {
      tw.pointer = {x: event.clientX, y: event.clientY};
      var flag = {0: 0x0001, 1: 0x0010, 2: 0x0002}[event.button];
      if (flag && (tw.buttons & flag)) tw.postButton(event, false);
    });
    window.addEventListener('mousemove', function(event) {
      if (event.target !== canvas && !tw.buttons) return;
      tw.pointer = {x: event.clientX, y: event.clientY};
      tw.post(0x0200, tw.buttons, tw.clientPoint(event));  // WM_MOUSEMOVE
    });
    canvas.addEventListener('wheel', function(event) {
      event.preventDefault();
      // A notch is WHEEL_DELTA (120); the page's is 100 pixels, 3 lines or a page.
      var scale = event.deltaMode === 0 ? 1.2 : event.deltaMode === 1 ? 40 : 120;
      var turn = Math.round(-event.deltaY * scale);
      tw.post(0x020A, ((turn & 0xFFFF) << 16) | tw.buttons, 0);  // WM_MOUSEWHEEL
    }, {passive: false});
    window.addEventListener('blur', function() { tw.post(0x001C, 0, 0); });  // WM_ACTIVATEAPP
    window.addEventListener('focus', function() { tw.post(0x001C, 1, 0); });
    // Every release reaches the window, the menu open or not: a key held as it opened is let go.
    document.addEventListener('keyup', function(event) { tw.postKey(event, false); });
    tw.menu.addEventListener('contextmenu', function(event) { event.preventDefault(); });
    document.addEventListener('click', tw.hideMenu);
    document.addEventListener('keydown', function(event) {
      if (!tw.menu.hidden) {
        tw.menuKey(event);
        return;
      }
      // The keyboard's way to the menu: the menu key or Shift+F10, as on the desktop.
      if (!canvas.hidden && (event.key === 'ContextMenu' || (event.shiftKey && event.key === 'F10'))) {
        event.preventDefault();
        var box = canvas.getBoundingClientRect();
        tw.showMenu(box.left + 8, box.top + 8, true);
        return;
      }
      if (!canvas.hidden && tw.ownKey(event)) event.preventDefault();
      tw.postKey(event, true);
    });
    window.addEventListener('resize', tw.refit);
    document.addEventListener('visibilitychange', tw.keepAwake);
    return 1;
  },

  web_window_show__deps: ['$tw'],
  web_window_show: function(shown) {
    tw.canvas.hidden = !shown;
    if (shown) tw.fit();
  },

  // The page centres the canvas itself, whatever the page's size now or later: the program's
  // position was worked out for the page's size at the time.
  web_window_place__deps: ['$tw'],
  web_window_place: function(x, y, width, height) {
    var resized = width !== tw.client.width || height !== tw.client.height;
    tw.client = {width: width, height: height};
    if (resized) tw.last = null;
    if (!tw.fit() && resized && tw.context) {
      tw.context.fillStyle = '#000';
      tw.context.fillRect(0, 0, tw.canvas.width, tw.canvas.height);
    }
  },

  web_window_destroy__deps: ['$tw'],
  web_window_destroy: function() {
    tw.hideMenu();
    tw.canvas.hidden = true;
    tw.last = null;
  },

  web_screen_width: function() { return document.documentElement.clientWidth; },
  web_screen_height: function() { return document.documentElement.clientHeight; },

  web_menu_append__deps: ['$tw'],
  web_menu_append: function(id, text) { tw.addMenuEntry(id, UTF8ToString(text)); },

  web_next_event__deps: ['$tw'],
  web_next_event: function(message, wparam, lparam, remove) {
    if (tw.bench && !tw.bench.pumped) tw.bench.pumped = performance.now();
    if (tw.events.length === 0) return 0;
    var event = remove ? tw.events.shift() : tw.events[0];
    HEAPU32[message >> 2] = event[0];
    HEAPU32[wparam >> 2] = event[1];
    HEAP32[lparam >> 2] = event[2];
    return 1;
  },

  web_show_menu__deps: ['$tw'],
  web_show_menu: function() {
    if (tw.menu && tw.menu.hidden) tw.showMenu(tw.pointer.x, tw.pointer.y, false);
  },

  web_blit__deps: ['$tw'],
  web_blit: function(pixels, width, height, sx, sy, sw, sh, x, y, dw, dh) {
    tw.last = [pixels, width, height, sx, sy, sw, sh, x, y, dw, dh];
    tw.draw(pixels, width, height, sx, sy, sw, sh, x, y, dw, dh);
  },

  web_yield__deps: ['$tw', '$Asyncify'],
  web_yield: function(milliseconds) {
    return Asyncify.handleSleep(function(wakeUp) {
      if (milliseconds > 0) {
        setTimeout(function() { tw.resume(wakeUp); }, milliseconds);
        return;
      }
      var resume = function() {
        if (tw.bench) tw.bench.resumed = performance.now();
        tw.resume(wakeUp);
      };
      if (tw.bench) tw.benchFrame(performance.now());
      tw.yields++;
      if (tw.unpaced) {
        var channel = new MessageChannel();
        channel.port1.onmessage = resume;
        channel.port2.postMessage(0);
      } else {
        requestAnimationFrame(resume);
      }
    });
  },

  web_show_message: function(text) {
    var out = document.getElementById('message');
    if (out) out.textContent = UTF8ToString(text);
  },

  // The caption is the page's title; the pointer hides over the canvas only.
  web_window_caption: function(caption) { document.title = UTF8ToString(caption); },

  web_cursor_show__deps: ['$tw'],
  web_cursor_show: function(shown) {
    if (tw.canvas) tw.canvas.style.cursor = shown ? '' : 'none';
  },

  web_keep_awake__deps: ['$tw'],
  web_keep_awake: function(awake) {
    tw.awake = awake !== 0;
    tw.keepAwake();
  },
});
