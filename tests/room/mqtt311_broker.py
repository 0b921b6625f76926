#!/usr/bin/env python3
"""A broker that speaks MQTT 3.1.1 only, as older ones do: in front of the test's Mosquitto on
127.0.0.1, it answers a CONNECT of MQTT 5 with MQTT 3.1.1's refusal "unacceptable protocol
version" and passes every other connection through.

Usage: mqtt311_broker.py LISTEN_PORT BROKER_PORT
"""
import socket
import sys
import threading

listen_port, broker_port = int(sys.argv[1]), int(sys.argv[2])


def read_packet(connection):
    """One whole MQTT packet, or b"" when the connection ends first."""
    packet = connection.recv(1)
    if not packet:
        return b""
    length, shift = 0, 0
    while True:
        byte = connection.recv(1)
        if not byte:
            return b""
        packet += byte
        length |= (byte[0] & 0x7F) << shift
        shift += 7
        if not byte[0] & 0x80:
            break
    while length:
        part = connection.recv(length)
        if not part:
            return b""
        packet += part
        length -= len(part)
    return packet


def pass_on(source, target):
    try:
        while data := source.recv(65536):
            target.sendall(data)
    except OSError:
        pass
    for end in (source, target):
        try:
            end.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def serve(client):
    connect = read_packet(client)
    # CONNECT: fixed header, its length, then "\0\4MQTT" and the protocol level.
    header = 1 + next(i for i in range(1, 5) if not connect[i] & 0x80)
    if connect[header + 6] == 5:
        client.sendall(bytes([0x20, 0x02, 0x00, 0x01]))
        client.close()
        return
    broker = socket.create_connection(("127.0.0.1", broker_port))
    broker.sendall(connect)
    threading.Thread(target=pass_on, args=(broker, client), daemon=True).start()
    pass_on(client, broker)


listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", listen_port))
listener.listen(8)
while True:
    connection, _ = listener.accept()
    threading.Thread(target=serve, args=(connection,), daemon=True).start()
