#!/usr/bin/python3
"""The tests' second FTP server: vsftpd, Debian's own, which lists folders with LIST and NLST and
answers MLSD with "500 Unknown command.". It runs on a free loopback port with a configuration of
its own, everything inside one folder: the configuration ("vsftpd.conf"), the served root ("root",
the anonymous user's; its folder "pub" may be written), the server's log ("server.log"), its process
id ("pid") and what the tests read to reach it ("server.env": host, port, user, password, home).

vsftpd serves its anonymous user from a root it changes into, which only root can do: when this is
not run as root, server.env says why the server is missing (unavailable=...) and the tests that
need it skip.

  vsftpd-server.py start <folder> [rate]   start it (fresh root); fails with the reason when it
                                           cannot. With a rate (bytes per second) every transfer is
                                           held to it, and server.env names the port as slow_port too.
  vsftpd-server.py stop <folder>           stop the one started in <folder>
"""
import os
import pwd
import shutil
import signal
import socket
import subprocess
import sys
import time

USER = "anonymous"
PASSWORD = "tests@example.org"
VSFTPD = "/usr/sbin/vsftpd"


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def write_env(folder, values):
    text = "".join("%s=%s\n" % item for item in values.items())
    with open(os.path.join(folder, "server.env.tmp"), "w") as out:
        out.write(text)
    os.replace(os.path.join(folder, "server.env.tmp"), os.path.join(folder, "server.env"))


def configuration(folder, port, rate):
    root = os.path.join(folder, "root")
    return "\n".join([
        "anon_max_rate=%d" % rate,
        "listen=YES",
        "listen_ipv6=NO",
        "listen_address=127.0.0.1",
        "listen_port=%d" % port,
        "background=NO",
        "anonymous_enable=YES",
        "local_enable=NO",
        "no_anon_password=YES",
        "anon_root=%s" % root,
        "write_enable=YES",
        "anon_upload_enable=YES",
        "anon_mkdir_write_enable=YES",
        # Uploads replace files that are there already, as the upload window's Yes asks.
        "anon_other_write_enable=YES",
        "anon_umask=022",
        "secure_chroot_dir=%s" % os.path.join(folder, "empty"),
        "connect_from_port_20=NO",
        "pasv_enable=YES",
        "port_enable=YES",
        # The sandboxes vsftpd would set up need kernel features a container may refuse.
        "seccomp_sandbox=NO",
        "isolate=NO",
        "isolate_network=NO",
        "xferlog_enable=YES",
        "log_ftp_protocol=YES",
        "vsftpd_log_file=%s" % os.path.join(folder, "server.log"),
        "ftpd_banner=fixture ready",
        "",
    ])


def answers(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1) as connection:
            return connection.recv(100).startswith(b"220")
    except OSError:
        return False


def process_alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().split()[2] != "Z"
    except OSError:
        return False


def stop(folder):
    pid_file = os.path.join(folder, "pid")
    try:
        with open(pid_file) as f:
            pid = int(f.read().strip())
    except (OSError, ValueError):
        return 0
    os.remove(pid_file)
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            ours = os.path.join(folder, "vsftpd.conf").encode() in f.read()
    except OSError:
        ours = False
    if ours:
        os.kill(pid, signal.SIGTERM)
        for _ in range(50):
            if not process_alive(pid):
                return 0
            time.sleep(0.1)
        os.kill(pid, signal.SIGKILL)
    return 0


def start(folder, rate):
    stop(folder)
    env_file = os.path.join(folder, "server.env")
    if os.path.exists(env_file):
        os.remove(env_file)
    if os.geteuid() != 0:
        write_env(folder, {"unavailable": "vsftpd serves its anonymous user only when started as root"})
        return 0
    if not os.path.exists(VSFTPD):
        sys.stderr.write("vsftpd-server: %s is not installed\n" % VSFTPD)
        return 1
    root = os.path.join(folder, "root")
    if os.path.isdir(root):
        shutil.rmtree(root)
    # vsftpd refuses a root the anonymous user could write to; its folders below may be written.
    os.makedirs(os.path.join(root, "pub"))
    os.chmod(root, 0o755)
    os.makedirs(os.path.join(folder, "empty"), exist_ok=True)
    os.chmod(os.path.join(folder, "empty"), 0o755)
    ftp = pwd.getpwnam("ftp")
    os.chown(os.path.join(root, "pub"), ftp.pw_uid, ftp.pw_gid)
    for attempt in range(5):
        port = free_port()
        conf = os.path.join(folder, "vsftpd.conf")
        with open(conf, "w") as out:
            out.write(configuration(folder, port, rate))
        os.chmod(conf, 0o600)
        log = open(os.path.join(folder, "vsftpd.out"), "w")
        process = subprocess.Popen([VSFTPD, conf], stdout=log, stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL, start_new_session=True)
        with open(os.path.join(folder, "pid"), "w") as f:
            f.write("%d\n" % process.pid)
        for _ in range(100):
            if process.poll() is not None:
                break
            if answers(port):
                env = {"host": "127.0.0.1", "port": port, "user": USER, "password": PASSWORD,
                       "home": root, "owner": "%d:%d" % (ftp.pw_uid, ftp.pw_gid)}
                if rate:
                    env["slow_port"] = port
                write_env(folder, env)
                return 0
            time.sleep(0.05)
        stop(folder)
    sys.stderr.write("vsftpd-server: the server did not start\n--- its output ---\n")
    with open(os.path.join(folder, "vsftpd.out")) as f:
        sys.stderr.write(f.read()[-3000:])
    return 1


def main():
    arguments = sys.argv[1:]
    if not (len(arguments) == 2 and arguments[0] in ("start", "stop")
            or len(arguments) == 3 and arguments[0] == "start" and arguments[2].isdigit()):
        sys.stderr.write("usage: %s start <folder> [rate] | stop <folder>\n" % sys.argv[0])
        return 2
    command, folder = arguments[0], os.path.abspath(arguments[1])
    os.makedirs(folder, exist_ok=True)
    return start(folder, int(arguments[2]) if len(arguments) == 3 else 0) if command == "start" else stop(folder)


if __name__ == "__main__":
    sys.exit(main())
