// Runs the extension's activate() under Node.js with a stand-in for VS
// Code's API: vscode-languageclient starts the server named by
// $TAMBRIX_LSP (the setting tambrix.server.path), completes the
// initialize handshake, and stops it again on deactivate().
//
//     node start_client.js EXTENSION_FOLDER
'use strict';
const Module = require('module');
const path = require('path');

const registered = [];
// Every name of the API is a function that gives another such name, so
// that the client finds whatever it looks up; the few values it reads are
// given.
function stub(name) {
  return new Proxy(function () {}, {
    get(target, prop) {
      if (prop === 'then') return undefined;
      if (prop === Symbol.iterator) return function* () {};
      if (prop === Symbol.toPrimitive) return () => name;
      if (prop === 'version') return '1.90.0';
      return stub(name + '.' + String(prop));
    },
    apply(target, self, args) {
      if (name.endsWith('.getConfiguration')) {
        return { get: (key) => (key === 'server.path' ? process.env.TAMBRIX_LSP : undefined) };
      }
      if (name.endsWith('.registerCommand')) registered.push(args[0]);
      return stub(name + '()');
    },
    construct() {
      return stub('new ' + name);
    },
  });
}

const vscode = stub('vscode');
const load = Module._load;
Module._load = function (request) {
  if (request === 'vscode') return vscode;
  return load.apply(this, arguments);
};

const extension = require(path.resolve(process.argv[2], 'extension.js'));
const timer = setTimeout(() => {
  console.log('no answer to initialize within 20 s');
  process.exit(2);
}, 20000);
Promise.resolve(extension.activate({ subscriptions: [] }))
  .then(() => {
    console.log('initialized; commands registered: ' + registered.join(', '));
    return extension.deactivate();
  })
  .then(() => {
    console.log('stopped');
    clearTimeout(timer);
  }, (error) => {
    console.log('failed: ' + (error && error.message));
    process.exit(1);
  });
