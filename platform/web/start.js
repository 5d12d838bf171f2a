// The page's words around the program: that it is on its way, what the address may ask for,
// and what became of it. body's data-state says where it is: loading, running, ended (the
// program's status in #status's data-status), failed (it could not start or open its display:
// #status says why), address (a query it does not take), help or no-server (opened from a file).
// data-started says that this script ran: page.css tells, after a while, a page without it why
// nothing comes.
document.body.dataset.started = '';
var statusLine = document.getElementById('status');
var againButton = document.getElementById('again');
function setState(state) { document.body.dataset.state = state; }
function ended(text) {
  statusLine.textContent = text;
  againButton.hidden = false;
  againButton.focus();
}
againButton.addEventListener('click', function() { location.reload(); });

// Whatever keeps the program from starting is told in the page's words, once: the first cause is
// the one that matters.
function couldNotStart(why) {
  if (document.body.dataset.state !== 'loading') return;
  setState('failed');
  ended('The demo could not start: ' + why);
}

// What the site's Content-Security-Policy refused, as the browser reports it: the refusal of a
// script says nothing of it in the script's own error event.
var refusals = [];
document.addEventListener('securitypolicyviolation', function(event) { refusals.push(event); });
var POLICY_WASM = 'the site\'s Content-Security-Policy does not let the browser compile ' +
                  'WebAssembly (its script-src needs \'wasm-unsafe-eval\').';

function fileName(address) { return address.replace(/[?#].*/, '').replace(/.*\//, ''); }

function answered(reply) {
  return reply.status + (reply.statusText ? ' ' + reply.statusText : '');
}

// A script that does not load fires an error at its element alone, seen here on the way down.
window.addEventListener('error', function(event) {
  var script = event.target;
  if (script instanceof HTMLScriptElement) {
    var said = 'its script ' + fileName(script.src) + ' did not load';
    // Asked again to learn why; by then a refusal of the policy's has been reported.
    fetch(script.src, {method: 'HEAD', cache: 'no-store'}).then(function(reply) {
      var refused = refusals.some(function(r) { return r.blockedURI === script.src; });
      couldNotStart(said + (refused ? ': the site\'s Content-Security-Policy refused it.' :
                            reply.ok ? ': the browser refused it.' : ' (' + answered(reply) + ').'));
    }, function() {
      couldNotStart(said + ': the server did not answer.');
    });
  } else if (event instanceof ErrorEvent) {
    couldNotStart(event.message || 'its script failed.');
  }
}, true);
window.addEventListener('unhandledrejection', function(event) {
  couldNotStart(String(event.reason && event.reason.message || event.reason));
});

var OPTIONS =
    'The address can ask for:\n' +
    '  ?fps=N    at most N frames a second, N a whole number from 0 to 1000:\n' +
    '            60 unless the address asks, 0 as often as the display shows one\n' +
    '  ?zoom=F   open at the menu\'s "Zoom F x F", F 1, 2 or 4\n' +
    'For instance ' + location.pathname.replace(/.*\//, '') + '?fps=30&zoom=2';

// The address's query as the program's command line ("?fps=30&zoom=2" is "--fps 30 --zoom 2"),
// checked here so that a mistake is told in the address's own terms. The page asks for 60
// frames a second where the address does not say. "unpaced" and "bench=N" are the page's own
// (they measure the program, so they leave it unpaced); "help" shows the options.
function commandLine(search) {
  var args = [], problem = '', help = false, paced = true, fps = false;
  new URLSearchParams(search).forEach(function(value, name) {
    if (problem) return;
    var asked = '"?' + name + (value !== '' ? '=' + value : '') + '"';
    if (name === 'fps') {
      if (!/^[0-9]{1,4}$/.test(value) || Number(value) > 1000) {
        problem = asked + ': ?fps=N takes a whole number from 0 to 1000.';
      }
      fps = true;
    } else if (name === 'zoom') {
      if (!/^[124]$/.test(value)) problem = asked + ': ?zoom=F takes 1, 2 or 4.';
    } else if (name === 'unpaced') {
      paced = false;
      return;
    } else if (name === 'bench') {
      if (value !== '' && !/^[1-9][0-9]{0,6}$/.test(value)) {
        problem = asked + ': ?bench=N takes a whole number of frames from 1.';
      }
      paced = false;
      return;
    } else if (name === 'help') {
      help = true;
      return;
    } else {
      problem = asked + ' is not something this page can be asked for.';
    }
    args.push('--' + name, value);
  });
  if (!fps && paced) args.push('--fps', '60');
  return {args: args, problem: problem, help: help};
}

// What the program needs is never fetched: the page is only telling something.
function hold() { return {}; }

var asked = commandLine(location.search);
var Module = {
  arguments: asked.args,
  canvas: document.getElementById('canvas'),
  onRuntimeInitialized: function() {
    statusLine.textContent = '';
    setState('running');
  },
  onExit: function(status) {
    statusLine.dataset.status = String(status);
    setState('ended');
    if (status === 0) {
      ended('The demo ended.');
    } else if (status === -1 || status === 255) {
      // The demo never ran: there is nothing to use, nor to start again.
      setState('failed');
      statusLine.textContent = 'The display could not be opened.';
    } else if (status === 2) {
      ended('The demo did not take the address\'s options.');
    } else {
      ended('The demo stopped unexpectedly.');
    }
  },
  onAbort: function(what) {
    if (document.body.dataset.state === 'loading') {
      couldNotStart(String(what && what.message || what));
      return;
    }
    setState('ended');
    ended('The demo stopped: ' + what);
  },
  // The runtime names its program's file here (index.wasm beside index.js).
  locateFile: function(path, prefix) {
    if (/\.wasm$/.test(path)) programFile = prefix + path;
    return prefix + path;
  },
  // The program fetched and compiled by the page, so that each way that can fail is told: the
  // runtime's own way says only that it failed.
  instantiateWasm: function(imports, receiveInstance) {
    var name = fileName(programFile);
    var compiled = fetch(programFile, {credentials: 'same-origin'}).then(function(reply) {
      if (!reply.ok) throw name + ' could not be fetched (' + answered(reply) + ').';
      return reply.arrayBuffer();
    }, function() {
      throw name + ' could not be fetched: the server did not answer.';
    }).then(function(bytes) {
      return WebAssembly.instantiate(bytes, imports).catch(function(error) {
        var refused = refusals.some(function(r) { return r.blockedURI === 'wasm-eval'; }) ||
                      /Content.Security.Policy|CSP/i.test(error.message);
        throw refused ? POLICY_WASM : 'the browser could not use ' + name + ': ' + error.message;
      });
    });
    // The program starts outside the promise's catch, so that its own errors stay its own.
    compiled.then(function(result) { receiveInstance(result.instance, result.module); },
                  function(why) { couldNotStart(String(why)); });
    return {};
  },
};
var programFile = 'index.wasm';

if (location.protocol === 'file:') {
  // A browser runs no WebAssembly fetched from a file.
  setState('no-server');
  Module.instantiateWasm = hold;
  statusLine.textContent =
      'This page needs a web server: a browser does not run its program from a file. ' +
      'In the project, "scripts/run --web" builds the page and serves it; then open ' +
      'http://127.0.0.1:8000/ (or serve this folder with "scripts/serve-web build/web").';
} else if (asked.problem || asked.help) {
  setState(asked.problem ? 'address' : 'help');
  Module.instantiateWasm = hold;
  statusLine.textContent = '';
  document.getElementById('message').textContent =
      (asked.problem ? 'The demo did not start: ' + asked.problem + '\n\n' : '') + OPTIONS;
  var plain = document.getElementById('plain');
  plain.href = location.pathname;
  plain.hidden = false;
  if (asked.help) plain.textContent = 'Start the demo';
}
