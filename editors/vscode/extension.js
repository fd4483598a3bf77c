// Starts tambrix-lsp for ZX Spectrum BASIC listings: diagnostics while
// typing, navigation, renaming and the rest come from the server; the
// settings under "tambrix" go to it at the start and on every change.
'use strict';
const vscode = require('vscode');

let client;

// The folder the Debian package installs has no node_modules: there the
// extension keeps its grammar and matchers and says why there is no server.
function languageClient() {
  try {
    return require('vscode-languageclient/node').LanguageClient;
  } catch (e) {
    return null;
  }
}

function settings() {
  const config = vscode.workspace.getConfiguration('tambrix');
  return {
    caseIndependent: config.get('caseIndependent'),
    noWarnings: config.get('noWarnings'),
    syntaxCheck: config.get('syntaxCheck'),
    labels: config.get('labels'),
    labelStart: config.get('labelStart'),
    labelStep: config.get('labelStep'),
  };
}

function activate(context) {
  const command = vscode.workspace.getConfiguration('tambrix').get('server.path') || 'tambrix-lsp';
  const server = { command, args: [] };
  const LanguageClient = languageClient();
  if (!LanguageClient) {
    vscode.window.showWarningMessage('tambrix: vscode-languageclient is not installed (npm ci in the ' +
                                     'extension folder), so tambrix-lsp is not started');
    return undefined;
  }
  client = new LanguageClient('tambrix', 'tambrix', { run: server, debug: server }, {
    documentSelector: [{ language: 'tambrix' }],
    initializationOptions: settings(),
    synchronize: { configurationSection: 'tambrix' },
  });
  // The language client registers the server's own tambrix.buildTape; this
  // one hands it the listing in the editor.
  context.subscriptions.push(vscode.commands.registerCommand('tambrix.build', () => {
    const editor = vscode.window.activeTextEditor;
    if (!editor || !client) return undefined;
    return client.sendRequest('workspace/executeCommand', {
      command: 'tambrix.buildTape',
      arguments: [editor.document.uri.toString()],
    });
  }));
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
