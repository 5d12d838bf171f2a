// The demo's page takes the windowed demo's options from its address: the query is the
// program's command line ("?fps=30&zoom=2" is "--fps 30 --zoom 2"), checked here so that a
// mistake is told in the address's own terms. The page asks for 60 frames a second where the
// address does not say. "unpaced" and "bench=N" are the page's own (they measure the program, so
// they leave it unpaced); "help" shows the options. start.js asks pageAddress before the
// program starts.
var pageAddress = {
  options: 'The address can ask for:\n' +
           '  ?fps=N    at most N frames a second, N a whole number from 0 to 1000:\n' +
           '            60 unless the address asks, 0 as often as the display shows one\n' +
           '  ?zoom=F   open at the menu\'s "Zoom F x F", F 1, 2 or 4\n' +
           'For instance ' + location.pathname.replace(/.*\//, '') + '?fps=30&zoom=2',

  read: function(search) {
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
  },
};
