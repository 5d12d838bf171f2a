// The page's words around the program: that it is on its way, what became of it, and, for a
// program that takes options from the address, what the address may ask for. body's data-state
// says where it is: loading, running, ended (the program's status in #status's data-status),
// failed (it could not start or open its display: #status says why), address (a query it does
// not take), help or no-server (opened from a file). data-started says that this script ran:
// page.css tells, after a while, a page without it why nothing comes.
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
  ended('The program could not start: ' + why);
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

// The program's command line comes from the address only where the program asks for it: a
// script of its own beside the page (address.js, loaded before this one) defines pageAddress,
// whose read(query) gives {args, problem, help} and whose options say what the address takes.
// Any other program gets no arguments, whatever the address says.
var address = typeof pageAddress !== 'undefined' ? pageAddress : null;
var asked = address ? address.read(location.search) : {args: [], problem: '', help: false};

// What the program needs is never fetched: the page is only telling something.
function hold() { return {}; }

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
    if (Module.displayRefused) {
      // The program never had its display: there is nothing to use, nor to start again.
      setState('failed');
      statusLine.textContent = 'The display could not be opened.';
    } else if (status === 0) {
      ended('The program ended.');
    } else {
      ended('The program ended with status ' + status + '.');
    }
  },
  onAbort: function(what) {
    if (document.body.dataset.state === 'loading') {
      couldNotStart(String(what && what.message || what));
      return;
    }
    setState('ended');
    ended('The program stopped: ' + what);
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
      'This page needs a web server: a browser does not run its program from a file. Serve ' +
      'this folder (with Tarnweave\'s "scripts/serve-web FOLDER", or any static server) and ' +
      'open its address.';
} else if (asked.problem || asked.help) {
  setState(asked.problem ? 'address' : 'help');
  Module.instantiateWasm = hold;
  statusLine.textContent = '';
  document.getElementById('message').textContent =
      (asked.problem ? 'The program did not start: ' + asked.problem + '\n\n' : '') +
      address.options;
  var plain = document.getElementById('plain');
  plain.href = location.pathname;
  plain.hidden = false;
  if (asked.help) plain.textContent = 'Start the program';
}
