// A Socket.IO server for the realtime client's tests, on 127.0.0.1 with a port of the system's
// choosing. Commands come as JSON lines on standard input; reports go as JSON lines to standard
// output: {"event":"listening","port"} first, {"event":"done","cmd"} after each command, and what the
// clients did (handshake with its header and auth payload, connect, join, leave, disconnect).
"use strict";

const http = require("node:http");
const readline = require("node:readline");
const { Server } = require("socket.io");

const report = (object) => process.stdout.write(JSON.stringify(object) + "\n");

let port = 0;
let refusals = 0;
let httpServer = null;
let io = null;

function listen(done) {
  httpServer = http.createServer();
  io = new Server(httpServer, {
    path: "/socket.io",
    transports: ["websocket"],
    // Pings come often so a silent server is found dead quickly on the client's manual clock; the
    // wait for a pong is in real time, long enough for a client slowed by a sanitizer and a busy
    // machine while it takes a thousand events.
    pingInterval: 300,
    pingTimeout: 2000,
    serveClient: false,
  });
  io.use((socket, next) => {
    report({
      event: "handshake",
      authorization: socket.handshake.headers.authorization ?? null,
      auth: socket.handshake.auth ?? null,
      query: socket.handshake.query ?? null,
    });
    if (refusals > 0) {
      refusals -= 1;
      next(new Error("tovo-auth-token-invalid"));
      return;
    }
    next();
  });
  io.on("connection", (socket) => {
    report({ event: "connect", id: socket.id });
    socket.on("tovo:thread:join", (...args) => {
      if (typeof args[0] === "string") socket.join(args[0]);
      report({ event: "join", args });
    });
    socket.on("tovo:thread:leave", (...args) => {
      if (typeof args[0] === "string") socket.leave(args[0]);
      report({ event: "leave", args });
    });
    socket.on("disconnect", (reason) => report({ event: "disconnect", reason }));
  });
  httpServer.listen(port, "127.0.0.1", () => {
    port = httpServer.address().port;
    report({ event: "listening", port });
    done();
  });
}

function engineSockets() {
  return [...io.of("/").sockets.values()].map((socket) => socket.conn);
}

function target(room) {
  return room ? io.to(room) : io;
}

const commands = {
  // {"room"?, "event", "args", "ack"?}: with "ack" the packet asks for an acknowledgement.
  emit(command, done) {
    const args = command.args ?? [];
    if (command.ack) target(command.room).timeout(100).emit(command.event, ...args, () => {});
    else target(command.room).emit(command.event, ...args);
    done();
  },
  // {"room"?, "threadId", "runId", "count"}: deltas numbered 1..count.
  deltas(command, done) {
    const to = target(command.room);
    for (let seq = 1; seq <= command.count; seq += 1) {
      to.emit("tovo:message:delta", {
        threadId: command.threadId, runId: command.runId, seq, text: `piece ${seq} `, reset: false,
      });
    }
    done();
  },
  // A Socket.IO DISCONNECT packet to every client; the transport stays up.
  disconnect(command, done) {
    io.disconnectSockets(false);
    done();
  },
  // Every transport closed without a word.
  closeTransports(command, done) {
    for (const conn of engineSockets()) conn.transport.socket.terminate();
    done();
  },
  // {"count"}: that many handshakes refused with the token error.
  refuse(command, done) {
    refusals = command.count;
    done();
  },
  // {"frame", "binary"?}: one WebSocket frame as is.
  raw(command, done) {
    for (const conn of engineSockets()) {
      const data = command.binary ? Buffer.from(command.frame, "utf8") : command.frame;
      conn.transport.socket.send(data);
    }
    done();
  },
  // The server stops pinging and stops waiting for pongs.
  silence(command, done) {
    for (const conn of engineSockets()) {
      clearTimeout(conn.pingIntervalTimer);
      clearTimeout(conn.pingTimeoutTimer);
      conn.pingIntervalTimer = null;
      conn.pingTimeoutTimer = null;
      conn.schedulePing = () => {};
    }
    done();
  },
  // Down and up again on the same port; every client loses its connection.
  restart(command, done) {
    for (const conn of engineSockets()) conn.transport.socket.terminate();
    io.close(() => listen(done));
  },
};

const input = readline.createInterface({ input: process.stdin });
input.on("line", (line) => {
  if (!line.trim()) return;
  const command = JSON.parse(line);
  const run = commands[command.cmd];
  if (!run) {
    report({ event: "error", message: `unknown command ${command.cmd}` });
    return;
  }
  run(command, () => report({ event: "done", cmd: command.cmd }));
});
input.on("close", () => process.exit(0));

listen(() => {});
