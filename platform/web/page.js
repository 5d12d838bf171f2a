// The page's side of the browser backend (platform/web): the canvas as the window, its 2D
// context as the display, its context menu as the system menu, the page's input as messages,
// and the browser's turn once a frame. Linked into the program with --js-library.

mergeInto(LibraryManager.library, {
  $tw: {
    canvas: null,
    context: null,
    menu: null,
    events: [],   // [message, wparam], oldest first
    images: {},   // ImageData over each surface's memory, by address
    staging: null,
    wakeLock: null,
    yields: 0,
    // Whether the page gives the browser its turn without waiting for the next animation frame:
    // "?unpaced" in the address, or "?bench=N", which also times N frames and then ends the demo.
    unpaced: false,
    bench: null,

    post: function(message, wparam) { tw.events.push([message, wparam]); },

    hideMenu: function() { if (tw.menu) tw.menu.hidden = true; },

    // At the pointer, moved back inside the page where it would run off its edge.
    showMenu: function(x, y) {
      tw.menu.hidden = false;
      var page = document.documentElement;
      var right = page.scrollLeft + page.clientWidth - tw.menu.offsetWidth;
      var bottom = page.scrollTop + page.clientHeight - tw.menu.offsetHeight;
      tw.menu.style.left = Math.max(0, Math.min(x, right)) + 'px';
      tw.menu.style.top = Math.max(0, Math.min(y, bottom)) + 'px';
    },

    addMenuEntry: function(id, text) {
      var entry = document.createElement('div');
      entry.className = 'entry';
      entry.setAttribute('role', 'menuitem');
      entry.dataset.id = String(id);
      entry.textContent = text;
      entry.addEventListener('click', function(event) {
        event.stopPropagation();
        tw.hideMenu();
        tw.post(0x0112, id);  // WM_SYSCOMMAND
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
        tw.post(0x0010, 0);  // WM_CLOSE: the run is over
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
    _web_window_place(x, y, width, height);

    // The system menu: the system's own Close, then what the program appends.
    tw.menu = document.createElement('div');
    tw.menu.id = 'menu';
    tw.menu.setAttribute('role', 'menu');
    tw.menu.hidden = true;
    document.body.appendChild(tw.menu);
    tw.addMenuEntry(0xF060, 'Close');  // SC_CLOSE
    tw.menu.appendChild(document.createElement('hr'));

    canvas.addEventListener('contextmenu', function(event) {
      event.preventDefault();
      tw.showMenu(event.pageX, event.pageY);
    });
    document.addEventListener('click', tw.hideMenu);
    document.addEventListener('keydown', function(event) {
      // Escape with the menu open closes the menu, as it does on the desktop.
      if (!tw.menu.hidden) {
        if (event.keyCode === 27) tw.hideMenu();
        return;
      }
      if (event.keyCode) tw.post(0x0100, event.keyCode);  // WM_KEYDOWN with the virtual key
    });
    return 1;
  },

  web_window_show__deps: ['$tw'],
  web_window_show: function(shown) { tw.canvas.hidden = !shown; },

  web_window_place__deps: ['$tw'],
  web_window_place: function(x, y, width, height) {
    var canvas = tw.canvas;
    canvas.style.left = x + 'px';
    canvas.style.top = y + 'px';
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
  },

  web_window_destroy__deps: ['$tw'],
  web_window_destroy: function() {
    tw.hideMenu();
    tw.canvas.hidden = true;
  },

  web_screen_width: function() { return document.documentElement.clientWidth; },
  web_screen_height: function() { return document.documentElement.clientHeight; },

  web_menu_append__deps: ['$tw'],
  web_menu_append: function(id, text) { tw.addMenuEntry(id, UTF8ToString(text)); },

  web_next_event__deps: ['$tw'],
  web_next_event: function(message, wparam, remove) {
    if (tw.bench && !tw.bench.pumped) tw.bench.pumped = performance.now();
    if (tw.events.length === 0) return 0;
    var event = remove ? tw.events.shift() : tw.events[0];
    HEAPU32[message >> 2] = event[0];
    HEAPU32[wparam >> 2] = event[1];
    return 1;
  },

  web_blit__deps: ['$tw'],
  web_blit: function(pixels, width, height, sx, sy, sw, sh, x, y, dw, dh) {
    var image = tw.imageOf(pixels, width, height);
    if (sw === dw && sh === dh) {
      tw.context.putImageData(image, x - sx, y - sy, sx, sy, sw, sh);
      return;
    }
    // Scaled: through a canvas of the surface's size, pixels repeated rather than smoothed.
    if (!tw.staging || tw.staging.width !== width || tw.staging.height !== height) {
      tw.staging = document.createElement('canvas');
      tw.staging.width = width;
      tw.staging.height = height;
    }
    tw.staging.getContext('2d').putImageData(image, 0, 0, sx, sy, sw, sh);
    tw.context.imageSmoothingEnabled = false;
    tw.context.drawImage(tw.staging, sx, sy, sw, sh, x, y, dw, dh);
  },

  web_yield__deps: ['$tw', '$Asyncify'],
  web_yield: function(milliseconds) {
    return Asyncify.handleSleep(function(wakeUp) {
      if (milliseconds > 0) {
        setTimeout(wakeUp, milliseconds);
        return;
      }
      var resume = function() {
        if (tw.bench) tw.bench.resumed = performance.now();
        wakeUp();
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

  web_keep_awake__deps: ['$tw'],
  web_keep_awake: function(awake) {
    if (!awake) {
      if (tw.wakeLock) tw.wakeLock.release().catch(function() {});
      tw.wakeLock = null;
      return;
    }
    if (!navigator.wakeLock) return;
    navigator.wakeLock.request('screen').then(function(lock) { tw.wakeLock = lock; },
                                              function() {});
  },
});
