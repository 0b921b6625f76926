# shellcheck shell=bash
# A room's broker for the tests: Debian's Mosquitto, started by the test on 127.0.0.1 at free
# ports with a configuration of its own (no system service), and its clients as the room's
# controller. Sourced once `work` is set; the caller ends the broker on exit (`stop_broker`).
#
# start_broker          starts it: anonymous on `port`, user spelleider with password geheim on
#                       `secure_port`, TLS on `tls_port` with a certificate for 127.0.0.1 and on
#                       `other_name_port` with one for another name, both signed by the room's
#                       CA in $work/tls/ca.pem ($work/tls/other-ca.pem is another CA's); waits
#                       until it answers
# tls_listener NAME...  before start_broker: the certificate on `tls_port` made for the names
#                       given too (as DNS:host or IP:address), and the room's CA copied to
#                       $work/room-ca.pem, as an operator puts it beside room.txt
# stop_broker           ends it
# retained_status T     the retained status under the topic prefix T, as a new controller finds it
broker_pid=
free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
port=$(free_port) secure_port=$(free_port) tls_port=$(free_port) other_name_port=$(free_port)
# The room's CA, another CA, and the broker's certificates, made anew for each test.
mkdir -p "$work/tls"
certificate() {  # name, subject, then the CA's name and the certificate's subjectAltName
    openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -keyout "$work/tls/$1.key" -subj "$2" -out "$work/tls/$1.csr" 2>/dev/null
    if [[ -z ${3:-} ]]; then
        openssl x509 -req -in "$work/tls/$1.csr" -signkey "$work/tls/$1.key" -days 2 \
            -extfile <(printf 'basicConstraints=critical,CA:true\nkeyUsage=keyCertSign\n') \
            -out "$work/tls/$1.pem" 2>/dev/null
    else
        openssl x509 -req -in "$work/tls/$1.csr" -CA "$work/tls/$3.pem" -CAkey "$work/tls/$3.key" \
            -CAcreateserial -days 2 -extfile <(printf 'subjectAltName=%s\n' "$4") \
            -out "$work/tls/$1.pem" 2>/dev/null
    fi
}
certificate ca "/CN=The room's CA"
certificate other-ca "/CN=Another CA"
certificate broker /CN=127.0.0.1 ca IP:127.0.0.1
certificate other-name /CN=broker.other.room ca DNS:broker.other.room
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
listener $tls_port 127.0.0.1
allow_anonymous true
certfile $work/tls/broker.pem
keyfile $work/tls/broker.key
listener $other_name_port 127.0.0.1
allow_anonymous true
certfile $work/tls/other-name.pem
keyfile $work/tls/other-name.key
CONF
tls_listener() {
    local names
    names=$(IFS=,; echo "$*")
    certificate broker /CN=127.0.0.1 ca "IP:127.0.0.1,$names" && cp "$work/tls/ca.pem" "$work/room-ca.pem"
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
