# shellcheck shell=bash
# A room's broker for the tests: Debian's Mosquitto, started by the test on 127.0.0.1 at free
# ports with a configuration of its own (no system service), and its clients as the room's
# controller. Sourced once `work` is set; the caller ends the broker on exit (`stop_broker`).
#
# start_broker          starts it: anonymous on `port`, user spelleider with password geheim on
#                       `secure_port`; waits until it answers
# tls_listener NAME...  before start_broker: a TLS listener too, anonymous, on `tls_port`, its
#                       certificate for the names given (as DNS:host or IP:address) signed by a
#                       CA the test makes, whose certificate is $work/room-ca.pem
# stop_broker           ends it
# retained_status T     the retained status under the topic prefix T, as a new controller finds it
broker_pid=
free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
port=$(free_port) secure_port=$(free_port) tls_port=$(free_port)
mosquitto_passwd -b -c "$work/passwords" spelleider geheim 2>/dev/null
chmod 600 "$work/passwords"
cat >"$work/broker.conf" <<CONF
per_listener_settings true
user root
persistence false
listener $port 127.0.0.1
allow_anonymous true
listener $secure_port 127.0.0.1
allow_anonymous false
password_file $work/passwords
CONF
tls_listener() {
    local names
    names=$(IFS=,; echo "$*")
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj /CN=room-test-ca \
        -keyout "$work/room-ca.key" -out "$work/room-ca.pem" 2>/dev/null &&
        openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=room-broker \
            -keyout "$work/broker.key" -out "$work/broker.csr" 2>/dev/null &&
        openssl x509 -req -in "$work/broker.csr" -CA "$work/room-ca.pem" -CAkey "$work/room-ca.key" \
            -CAcreateserial -days 2 -extfile <(printf 'subjectAltName=%s\n' "$names") \
            -out "$work/broker.crt" 2>/dev/null || return 1
    cat >>"$work/broker.conf" <<CONF
listener $tls_port 127.0.0.1
allow_anonymous true
cafile $work/room-ca.pem
certfile $work/broker.crt
keyfile $work/broker.key
CONF
}
broker_up() { mosquitto_pub -h 127.0.0.1 -p "$port" -t probe -m up -q 1 2>/dev/null; }
start_broker() {
    mosquitto -c "$work/broker.conf" >>"$work/broker.log" 2>&1 &
    broker_pid=$!
    for _ in $(seq 100); do broker_up && return 0; sleep 0.1; done
    return 1
}
stop_broker() {
    [[ -n $broker_pid ]] || return 0
    kill "$broker_pid" 2>/dev/null
    wait "$broker_pid" 2>/dev/null
    broker_pid=
}
retained_status() {
    mosquitto_sub -h 127.0.0.1 -p "$port" -t "$1/status" -C 1 -W 2 2>/dev/null
}
