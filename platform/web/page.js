// The page's side of the browser driver (platform/web): the canvas as the window, its 2D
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
    // canvas shows it centred, each pixel of its picture a whole number of device pixels (see
    // fit): the canvas's pixels are the device's, so the program's blits are scaled onto it by
    // scale, device pixels a client pixel.
    client: {width: 0, height: 0},
    base: {width: 0, height: 0},
    scale: 1,
    shown: null,  // the canvas's size in device pixels as fit() worked it out
    seen: null,   // the canvas's device pixels as the browser last reported them
    press: null,  // a touch on the canvas that may become a long press
    menuButton: null,
    last: null,   // the last blit's arguments, drawn again when the page's size changes
    awake: false,
    wakeLock: null,
    wakeRequest: null,
    yields: 0,
    endWatched: false,
    // Whether the page gives the browser its turn without waiting for the next animation frame:
    // "?unpaced" in the address, or "?bench=N", which also times N frames and then ends the
    // program.
    unpaced: false,
    bench: null,

    // The window's caption is the page's title, and the canvas's name for a screen reader.
    caption: function(text) {
      document.title = text;
      if (tw.canvas) tw.canvas.setAttribute('aria-label', text);
    },

    post: function(message, wparam, lparam) { tw.events.push([message, wparam, lparam | 0]); },

    // The pointer's place in the client area's pixels: the canvas may show that area smaller.
    clientPoint: function(event) {
      var box = tw.canvas.getBoundingClientRect();
      var x = box.width > 0 ? Math.floor((event.clientX - box.left) * tw.client.width / box.width) : 0;
      var y = box.height > 0 ? Math.floor((event.clientY - box.top) * tw.client.height / box.height) : 0;
      return ((y & 0xFFFF) << 16) | (x & 0xFFFF);
    },

    // The virtual key of each key's place (KeyboardEvent.code), as Windows names that place on
    // the US layout; the letters are the layout's own (virtualKey).
    keyPlaces: {
      Escape: 0x1B, F1: 0x70, F2: 0x71, F3: 0x72, F4: 0x73, F5: 0x74, F6: 0x75, F7: 0x76,
      F8: 0x77, F9: 0x78, F10: 0x79, F11: 0x7A, F12: 0x7B,
      PrintScreen: 0x2C, ScrollLock: 0x91, Pause: 0x13,
      Backquote: 0xC0, Digit1: 0x31, Digit2: 0x32, Digit3: 0x33, Digit4: 0x34, Digit5: 0x35,
      Digit6: 0x36, Digit7: 0x37, Digit8: 0x38, Digit9: 0x39, Digit0: 0x30, Minus: 0xBD,
      Equal: 0xBB, Backspace: 0x08,
      Tab: 0x09, BracketLeft: 0xDB, BracketRight: 0xDD, Backslash: 0xDC,
      CapsLock: 0x14, Semicolon: 0xBA, Quote: 0xDE, Enter: 0x0D,
      ShiftLeft: 0x10, IntlBackslash: 0xE2, Comma: 0xBC, Period: 0xBE, Slash: 0xBF,
      ShiftRight: 0x10,
      ControlLeft: 0x11, MetaLeft: 0x5B, OSLeft: 0x5B, AltLeft: 0x12, Space: 0x20,
      AltRight: 0x12, MetaRight: 0x5C, OSRight: 0x5C, ContextMenu: 0x5D, ControlRight: 0x11,
      Insert: 0x2D, Home: 0x24, PageUp: 0x21, Delete: 0x2E, End: 0x23, PageDown: 0x22,
      ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28,
      NumLock: 0x90, NumpadDivide: 0x6F, NumpadMultiply: 0x6A, NumpadSubtract: 0x6D,
      Numpad7: 0x67, Numpad8: 0x68, Numpad9: 0x69, NumpadAdd: 0x6B,
      Numpad4: 0x64, Numpad5: 0x65, Numpad6: 0x66,
      Numpad1: 0x61, Numpad2: 0x62, Numpad3: 0x63, NumpadEnter: 0x0D,
      Numpad0: 0x60, NumpadDecimal: 0x6E, NumpadComma: 0x6C
    },
    // Punctuation a layout puts on a letter's place (AZERTY's ',' where the US layout has M),
    // by its character's code: ; = , - . / ` [ \ ] '
    keyPunctuation: {59: 0xBA, 61: 0xBB, 44: 0xBC, 45: 0xBD, 46: 0xBE, 47: 0xBF, 96: 0xC0,
                     91: 0xDB, 92: 0xDC, 93: 0xDD, 39: 0xDE},
    keysDown: {},  // the virtual key each place held went down as

    // The key an event is for: a letter's place is the layout's letter there (or its
    // punctuation), any other place its own; the browser's keyCode where the place is unknown.
    virtualKey: function(event) {
      var code = event.code || '';
      if (/^Key[A-Z]$/.test(code)) {
        if (/^[a-zA-Z]$/.test(event.key)) return event.key.toUpperCase().charCodeAt(0);
        return (event.key.length === 1 && tw.keyPunctuation[event.key.charCodeAt(0)]) ||
               code.charCodeAt(3);
      }
      return tw.keyPlaces.hasOwnProperty(code) ? tw.keyPlaces[code] : event.keyCode & 0xFF;
    },

    // A key as Windows sends it: with Alt held, and Alt and F10 themselves, a system key. A
    // release is for the key its press was, whatever Shift has made of the character since.
    postKey: function(event, down) {
      var place = event.code || event.keyCode;
      var held = !down && tw.keysDown.hasOwnProperty(place);
      var vk = held ? tw.keysDown[place] : tw.virtualKey(event);
      if (down) tw.keysDown[place] = vk; else delete tw.keysDown[place];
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

    // The page's keys that would scroll it are the program's. Tab is the program's too, but
    // still moves the focus, so that the keyboard can leave the canvas.
    ownKey: function(event) {
      return [' ', 'Backspace', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown',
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

    // The room for the canvas in CSS pixels, with the help line in one of two places: a band
    // as high as it at the bottom and another at the top ('bottom'), so that the canvas is
    // centred and the help stays readable, or a column of SIDE pixels on either side ('side'),
    // the help in the right one, for a page much wider than high.
    SIDE: 160,
    room: function(layout) {
      var page = document.documentElement;
      var help = document.getElementById('help');
      var shown = help && help.offsetHeight > 0;
      if (layout === 'side') {
        return {width: Math.max(1, page.clientWidth - (shown ? 2 * tw.SIDE : 0)),
                height: page.clientHeight, layout: layout};
      }
      var band = shown ? Math.ceil(help.getBoundingClientRect().height) : 0;
      return {width: page.clientWidth, height: Math.max(1, page.clientHeight - 2 * band),
              layout: layout};
    },

    ratio: function() { return window.devicePixelRatio > 0 ? window.devicePixelRatio : 1; },

    // How a client area of width x height is shown in room: its picture (the zoom's base, where
    // the area is a whole zoom of it, else the area itself) at a whole number of device pixels
    // a pixel, so that no pixel is larger than another and none is smoothed: as many as the
    // zoom asks at this pixel ratio, fewer where the room has less, but never fewer than one.
    // fits is that number before the last rule (0: not even one fits); width and height are the
    // canvas's in device pixels.
    scaled: function(width, height, room) {
      if (width <= 0 || height <= 0) return {fits: 0, width: 0, height: 0, layout: room.layout};
      var base = tw.base, unit = {width: width, height: height};
      var zoom = base.width > 0 && base.height > 0 ? width / base.width : 0;
      if (zoom >= 1 && zoom === Math.floor(zoom) && height === zoom * base.height) unit = base;
      var ratio = tw.ratio(), slack = 1e-6;
      var asked = Math.floor(width / unit.width * ratio + slack);
      var fits = Math.min(asked, Math.floor(room.width * ratio / unit.width + slack),
                          Math.floor(room.height * ratio / unit.height + slack));
      var scale = Math.max(1, fits);
      return {fits: fits, width: scale * unit.width, height: scale * unit.height,
              layout: room.layout};
    },

    // The better of the two layouts for a client area: the one that shows it larger; with the
    // help at the bottom where both show it alike. Leaves the page in that layout.
    arrange: function(width, height) {
      var body = document.body;
      body.dataset.layout = 'bottom';
      var bottom = tw.scaled(width, height, tw.room('bottom'));
      var side = tw.scaled(width, height, tw.room('side'));
      var chosen = side.fits > bottom.fits ? side : bottom;
      body.dataset.layout = chosen === side ? 'side' : 'bottom';
      return chosen;
    },

    // Sizes and places the canvas for the client area and the page's current size, in whole
    // device pixels: its backing store is the device pixels it covers, as the browser reports
    // them (devicePixelContentBoxSize) where it can, so that the browser scales nothing. Where
    // the canvas's backing store changed, it is cleared, as a resized client area is.
    fit: function() {
      var canvas = tw.canvas;
      if (!canvas) return false;
      var shown = tw.arrange(tw.client.width, tw.client.height);
      var ratio = tw.ratio(), page = document.documentElement;
      var left = Math.max(0, Math.round((page.clientWidth * ratio - shown.width) / 2));
      var top = Math.max(0, Math.round((page.clientHeight * ratio - shown.height) / 2));
      var width = shown.width / ratio + 'px', height = shown.height / ratio + 'px';
      canvas.style.left = left / ratio + 'px';
      canvas.style.top = top / ratio + 'px';
      canvas.style.width = width;
      canvas.style.height = height;
      // Device pixels per client pixel, for the blits.
      tw.scale = tw.client.width > 0 ? shown.width / tw.client.width : 1;
      // Larger than the page (a screen with fewer device pixels than the picture): the page
      // scrolls to the rest of it.
      var over = shown.width > page.clientWidth * ratio + 0.5 ||
                 shown.height > page.clientHeight * ratio + 0.5;
      document.body.toggleAttribute('data-overflow', over);
      var help = document.getElementById('help');
      if (help) help.style.left = shown.layout === 'side' ? (left + shown.width) / ratio + 'px' : '';
      tw.shown = shown;
      var seen = tw.seen;
      var backing = seen && seen.css === width + ' ' + height + ' ' + ratio ? seen : shown;
      return tw.resize(backing.width, backing.height);
    },

    resize: function(width, height) {
      var canvas = tw.canvas;
      if (canvas.width === width && canvas.height === height) return false;
      canvas.width = width;
      canvas.height = height;
      return true;
    },

    // The device pixels the canvas covers, as the browser painted them: where its rounding
    // makes them a pixel more or less than fit() asked for, the backing store follows them (the
    // picture keeps its scale). A report further off is not of this ratio (Chromium's device
    // emulation reports the box at ratio 1): fit()'s own sizes stand.
    observe: function() {
      if (typeof ResizeObserver === 'undefined') return;
      var observer = new ResizeObserver(function(entries) {
        var entry = entries[entries.length - 1];
        var box = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
        var shown = tw.shown;
        if (!box || !shown || tw.canvas.hidden || Math.abs(box.inlineSize - shown.width) > 1 ||
            Math.abs(box.blockSize - shown.height) > 1) {
          return;
        }
        var style = tw.canvas.style;
        tw.seen = {css: style.width + ' ' + style.height + ' ' + tw.ratio(),
                   width: box.inlineSize, height: box.blockSize};
        if (tw.resize(box.inlineSize, box.blockSize) && tw.last) tw.draw.apply(null, tw.last);
      });
      try {
        observer.observe(tw.canvas, {box: 'device-pixel-content-box'});
      } catch (error) {
        // A browser without that box: the sizes from devicePixelRatio stand.
      }
    },

    // A change of the pixel ratio (browser zoom, another screen) may leave the page's size as
    // it was: it is watched for itself, once for each ratio.
    watchRatio: function() {
      if (!window.matchMedia) return;
      var query = window.matchMedia('(resolution: ' + tw.ratio() + 'dppx)');
      var changed = function() {
        query.removeEventListener('change', changed);
        tw.refit();
        tw.watchRatio();
      };
      query.addEventListener('change', changed);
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
      tw.menuButton.setAttribute('aria-expanded', 'false');
      if (focused && tw.canvas && !tw.canvas.hidden) tw.canvas.focus({preventScroll: true});
    },

    // Each zoom entry says at what size (in CSS pixels) it is shown where that is not the size
    // it asks for: the page has no room for all of it, or the pixel ratio no whole multiple.
    noteZooms: function() {
      var ratio = tw.ratio();
      tw.entries().forEach(function(entry) {
        var zoom = /^Zoom (\d+) x \1$/.exec(entry.querySelector('.label').textContent);
        var note = entry.querySelector('.note');
        note.textContent = '';
        if (!zoom) return;
        var f = Number(zoom[1]), width = f * tw.base.width, height = f * tw.base.height;
        var shown = tw.arrange(width, height);
        var w = Math.round(shown.width / ratio), h = Math.round(shown.height / ratio);
        if (w !== width || h !== height) note.textContent = 'shown at ' + w + ' \u00d7 ' + h;
      });
      tw.arrange(tw.client.width, tw.client.height);
    },

    // At (x, y), moved back inside the page where it would run off its edge; from the keyboard
    // with its first entry chosen, as a desktop's menu opens.
    showMenu: function(x, y, fromKeyboard) {
      tw.noteZooms();
      tw.menu.hidden = false;
      tw.menuButton.setAttribute('aria-expanded', 'true');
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
      // The entry is named by its label alone; the note, when there is one, describes it.
      var label = document.createElement('span');
      label.className = 'label';
      label.id = 'menu-label-' + id;
      label.textContent = text;
      var note = document.createElement('span');
      note.className = 'note';
      note.id = 'menu-note-' + id;
      entry.setAttribute('aria-labelledby', label.id);
      entry.setAttribute('aria-describedby', note.id);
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

    // A touch held still on the canvas for LONG_PRESS milliseconds opens the menu there, as a
    // right click does: a touch screen has no other way to it. A press that moves further than
    // SLOP pixels, or ends sooner, is the program's as ever (a tap is a click).
    LONG_PRESS: 500,
    SLOP: 10,
    startPress: function(event) {
      tw.endPress();
      if (event.pointerType === 'mouse' || !event.isPrimary || !tw.menu.hidden) return;
      var press = tw.press = {id: event.pointerId, x: event.clientX, y: event.clientY,
                              opened: false, timer: 0};
      press.timer = setTimeout(function() { tw.openPress(press); }, tw.LONG_PRESS);
    },
    openPress: function(press) {
      if (tw.press !== press || press.opened) return;
      clearTimeout(press.timer);
      press.opened = true;
      tw.showMenu(press.x, press.y, false);
    },
    movePress: function(event) {
      var press = tw.press;
      if (press && !press.opened && event.pointerId === press.id &&
          Math.abs(event.clientX - press.x) + Math.abs(event.clientY - press.y) > tw.SLOP) {
        tw.endPress();
      }
    },
    endPress: function() {
      if (tw.press) clearTimeout(tw.press.timer);
      tw.press = null;
    },

    // The small control that opens the menu where there is no mouse (page.css shows it only
    // there): below itself, from the keyboard on its first entry.
    addMenuButton: function() {
      var button = tw.menuButton = document.createElement('button');
      button.id = 'menu-button';
      button.type = 'button';
      button.textContent = 'Menu';
      button.setAttribute('aria-haspopup', 'menu');
      button.setAttribute('aria-expanded', 'false');
      button.hidden = true;
      button.addEventListener('click', function(event) {
        event.stopPropagation();
        if (!tw.menu.hidden) {
          tw.hideMenu();
          return;
        }
        var box = button.getBoundingClientRect();
        tw.showMenu(box.right, box.bottom + 2, event.detail === 0);
        // Its right edge under the control's, now that its width is known.
        tw.menu.style.left = Math.max(0, box.right - tw.menu.offsetWidth) + 'px';
      });
      document.body.appendChild(button);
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

    // A blit in the client area's coordinates onto the canvas, at fit()'s scale: device pixels.
    draw: function(pixels, width, height, sx, sy, sw, sh, x, y, dw, dh) {
      var image = tw.imageOf(pixels, width, height);
      var k = tw.scale;
      var left = Math.round(x * k), top = Math.round(y * k);
      var right = Math.round((x + dw) * k), bottom = Math.round((y + dh) * k);
      if (right <= left || bottom <= top) return;
      if (right - left === sw && bottom - top === sh) {
        tw.context.putImageData(image, left - sx, top - sy, sx, sy, sw, sh);
        return;
      }
      // Scaled through a canvas of the surface's size, never smoothed: fit() makes the whole
      // frame's factor a whole number, so that its pixels are repeated alike.
      if (!tw.staging || tw.staging.width !== width || tw.staging.height !== height) {
        tw.staging = document.createElement('canvas');
        tw.staging.width = width;
        tw.staging.height = height;
      }
      tw.staging.getContext('2d').putImageData(image, 0, 0, sx, sy, sw, sh);
      tw.context.imageSmoothingEnabled = false;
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
    // The page's words say so if the program ends without its display (start.js).
    Module['displayRefused'] = !context;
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
    tw.caption(UTF8ToString(caption));
    canvas.hidden = true;
    canvas.style.position = 'absolute';
    tw.base = {width: width, height: height};
    _web_window_place(x, y, width, height);

    // The system menu: the system's own Close, then what the program appends.
    tw.menu = document.createElement('div');
    tw.menu.id = 'menu';
    tw.menu.setAttribute('role', 'menu');
    tw.menu.setAttribute('aria-label', 'The window\'s menu');
    tw.menu.tabIndex = -1;
    tw.menu.hidden = true;
    document.body.appendChild(tw.menu);
    tw.addMenuEntry(0xF060, 'Close');  // SC_CLOSE
    tw.menu.appendChild(document.createElement('hr'));
    tw.addMenuButton();
    tw.observe();
    tw.watchRatio();

    // The right button's release reaches the window, which may leave it to DefWindowProcA: that
    // asks the driver for the menu (web_show_menu), at the pointer. The browser's own menu is
    // never shown; its long press (a context menu from a touch) opens ours at once.
    canvas.addEventListener('contextmenu', function(event) {
      event.preventDefault();
      if (tw.press) tw.openPress(tw.press);
    });
    canvas.addEventListener('pointerdown', tw.startPress);
    canvas.addEventListener('pointermove', tw.movePress);
    canvas.addEventListener('pointerup', function() {
      if (tw.press && !tw.press.opened) tw.endPress();
    });
    canvas.addEventListener('pointercancel', tw.endPress);
    // The touch that opened the menu makes no click, which would close it again.
    canvas.addEventListener('touchend', function(event) {
      if (tw.press && tw.press.opened) event.preventDefault();
      tw.endPress();
    }, {passive: false});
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
      // A notch is WHEEL_DELTA (120). The browsers count a mouse wheel's notches in that unit
      // (wheelDeltaY) whatever they scroll by; otherwise a notch is 100 pixels, 3 lines or a
      // page.
      var turn = event.wheelDeltaY;
      if (!turn) {
        var scale = event.deltaMode === 0 ? 1.2 : event.deltaMode === 1 ? 40 : 120;
        turn = Math.round(-event.deltaY * scale);
      }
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
        // As on Windows, the menu key reaches the window before its menu opens.
        if (event.key === 'ContextMenu') tw.postKey(event, true);
        var box = canvas.getBoundingClientRect();
        tw.showMenu(box.left + 8, box.top + 8, true);
        return;
      }
      // A control of the page's that has the focus (the menu's control) takes its keys.
      var control = document.activeElement && document.activeElement.tagName === 'BUTTON';
      if (!canvas.hidden && !control && tw.ownKey(event)) event.preventDefault();
      tw.postKey(event, true);
    });
    window.addEventListener('resize', tw.refit);
    document.addEventListener('visibilitychange', tw.keepAwake);
    return 1;
  },

  web_window_show__deps: ['$tw'],
  web_window_show: function(shown) {
    tw.canvas.hidden = !shown;
    tw.menuButton.hidden = !shown;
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
    tw.endPress();
    tw.canvas.hidden = true;
    tw.menuButton.hidden = true;
    tw.last = null;
    // The page's words take the whole page again.
    document.body.dataset.layout = 'bottom';
    document.body.removeAttribute('data-overflow');
    var help = document.getElementById('help');
    if (help) help.style.left = '';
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
  web_window_caption__deps: ['$tw'],
  web_window_caption: function(caption) { tw.caption(UTF8ToString(caption)); },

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
