// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// A small TURN client over UDP (RFC 5389 and 5766), enough to ask a relay
// what a browser would: an allocation with a username and password (the
// long-term credential mechanism, whose key is MD5(user:realm:password)),
// then permissions to reach peers. Each answer is its STUN status: 200, or
// the error code the relay gave (401 for credentials it refuses, 403 for a
// peer it will not reach, 486 past a quota).
//
//   const relay = await turnSession('198.18.0.10', 3478);
//   const { status, relayed } = await relay.allocate(username, password);
//   await relay.permit('198.18.0.2');   // 200 or 403
//   relay.send('198.18.0.2', 40000, bytes);          // through the relay to a peer
//   relay.onData((bytes, from) => ...);              // what peers send to the relayed address
//   relay.close();
//
// turnCredentials(secret, ttl) makes the credentials a site's ice hands out
// (coturn's shared secret scheme), valid ttl seconds from now (negative:
// expired that long ago).
import { createHash, createHmac, randomBytes } from 'node:crypto';
import dgram from 'node:dgram';

const MAGIC = 0x2112a442;
const HEADER_BYTES = 20;
const ANSWER_MS = 2000;            // a request not answered in this long is lost
const TRIES = 3;
const ALLOCATE = 0x0003, REFRESH = 0x0004, CREATE_PERMISSION = 0x0008;
const SEND_INDICATION = 0x0016, DATA_INDICATION = 0x0017;
const SUCCESS = 0x0100, ERROR = 0x0110;
const ATTR = {
  USERNAME: 0x0006, MESSAGE_INTEGRITY: 0x0008, ERROR_CODE: 0x0009, LIFETIME: 0x000d,
  XOR_PEER_ADDRESS: 0x0012, DATA: 0x0013, REALM: 0x0014, NONCE: 0x0015, XOR_RELAYED_ADDRESS: 0x0016,
  REQUESTED_TRANSPORT: 0x0019,
};
const UDP = 17;
const USER_TAG = 'rebondo';

export function turnCredentials(secret, ttl) {
  const username = `${Math.floor(Date.now() / 1000) + ttl}:${USER_TAG}`;
  return { username, credential: createHmac('sha1', secret).update(username).digest('base64') };
}

function attribute(type, value) {
  const a = Buffer.alloc(4 + Math.ceil(value.length / 4) * 4);
  a.writeUInt16BE(type, 0);
  a.writeUInt16BE(value.length, 2);
  value.copy(a, 4);
  return a;
}

function xorAddress(ip, port) {
  const v = Buffer.alloc(8);
  v.writeUInt8(1, 1);                                // IPv4
  v.writeUInt16BE(port ^ (MAGIC >>> 16), 2);
  const bytes = ip.split('.').map(Number);
  v.writeUInt32BE(((bytes[0] << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3]) ^ MAGIC) >>> 0, 4);
  return v;
}

function readXorAddress(v) {
  const port = v.readUInt16BE(2) ^ (MAGIC >>> 16);
  const n = (v.readUInt32BE(4) ^ MAGIC) >>> 0;
  return `${n >>> 24}.${(n >>> 16) & 255}.${(n >>> 8) & 255}.${n & 255}:${port}`;
}

// A request: its attributes, then MESSAGE-INTEGRITY keyed with `key` if given.
function request(method, attributes, key) {
  const id = randomBytes(12);
  const body = Buffer.concat(attributes);
  const header = Buffer.alloc(HEADER_BYTES);
  header.writeUInt16BE(method, 0);
  header.writeUInt32BE(MAGIC, 4);
  id.copy(header, 8);
  if (!key) {
    header.writeUInt16BE(body.length, 2);
    return { id, bytes: Buffer.concat([header, body]) };
  }
  const integrityBytes = 4 + 20;
  header.writeUInt16BE(body.length + integrityBytes, 2);
  const mac = createHmac('sha1', key).update(Buffer.concat([header, body])).digest();
  return { id, bytes: Buffer.concat([header, body, attribute(ATTR.MESSAGE_INTEGRITY, mac)]) };
}

function parse(bytes) {
  const type = bytes.readUInt16BE(0);
  const attributes = new Map();
  for (let at = HEADER_BYTES; at + 4 <= bytes.length;) {
    const t = bytes.readUInt16BE(at), n = bytes.readUInt16BE(at + 2);
    attributes.set(t, bytes.subarray(at + 4, at + 4 + n));
    at += 4 + Math.ceil(n / 4) * 4;
  }
  const error = attributes.get(ATTR.ERROR_CODE);
  const status = (type & 0x0110) === ERROR ? error[2] * 100 + error[3] : (type & 0x0110) === SUCCESS ? 200 : 0;
  return { id: bytes.subarray(8, HEADER_BYTES), status, attributes };
}

export async function turnSession(host, port) {
  const socket = dgram.createSocket('udp4');
  const waiting = new Map();
  let dataTo = () => {};
  socket.on('message', (bytes) => {
    if (bytes.length < HEADER_BYTES || bytes.readUInt32BE(4) !== MAGIC) return;
    const answer = parse(bytes);
    if (bytes.readUInt16BE(0) === DATA_INDICATION) {
      dataTo(answer.attributes.get(ATTR.DATA), readXorAddress(answer.attributes.get(ATTR.XOR_PEER_ADDRESS)));
      return;
    }
    const key = answer.id.toString('hex');
    waiting.get(key)?.(answer);
    waiting.delete(key);
  });
  await new Promise((resolve) => socket.bind(0, resolve));
  const ask = async (method, attributes, key) => {
    for (let i = 0; i < TRIES; i++) {
      const { id, bytes } = request(method, attributes, key);
      const answer = await new Promise((resolve) => {
        waiting.set(id.toString('hex'), resolve);
        socket.send(bytes, port, host);
        setTimeout(() => resolve(null), ANSWER_MS);
      });
      if (answer) return answer;
    }
    throw new Error(`${host}:${port} did not answer`);
  };
  let auth = null;  // username, realm, nonce and key once allocated
  const signed = () => [attribute(ATTR.USERNAME, Buffer.from(auth.username)),
                        attribute(ATTR.REALM, auth.realm), attribute(ATTR.NONCE, auth.nonce)];
  return {
    async allocate(username, password) {
      const transport = attribute(ATTR.REQUESTED_TRANSPORT, Buffer.from([UDP, 0, 0, 0]));
      const first = await ask(ALLOCATE, [transport]);
      if (first.status !== 401) return { status: first.status };
      const realm = first.attributes.get(ATTR.REALM), nonce = first.attributes.get(ATTR.NONCE);
      const key = createHash('md5').update(`${username}:${realm}:${password}`).digest();
      auth = { username, realm, nonce, key };
      const answer = await ask(ALLOCATE, [transport, ...signed()], key);
      const relayed = answer.attributes.get(ATTR.XOR_RELAYED_ADDRESS);
      return { status: answer.status, relayed: relayed && readXorAddress(relayed) };
    },
    async permit(ip) {
      return (await ask(CREATE_PERMISSION, [attribute(ATTR.XOR_PEER_ADDRESS, xorAddress(ip, 0)), ...signed()],
                        auth.key)).status;
    },
    // Bytes to a permitted peer, through the relay (a Send indication).
    send(peerIp, peerPort, data) {
      socket.send(request(SEND_INDICATION, [attribute(ATTR.XOR_PEER_ADDRESS, xorAddress(peerIp, peerPort)),
                                            attribute(ATTR.DATA, data)]).bytes, port, host);
    },
    onData(fn) { dataTo = fn; },
    // Frees the allocation (a refresh to lifetime 0), then the socket.
    async close() {
      if (auth) {
        await ask(REFRESH, [attribute(ATTR.LIFETIME, Buffer.alloc(4)), ...signed()], auth.key).catch(() => {});
      }
      socket.close();
    },
  };
}
