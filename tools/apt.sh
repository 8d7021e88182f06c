# shellcheck shell=bash
# Sourced by the scripts that install packages. apt_get ARGUMENT... runs
# apt-get, waiting for the locks of apt and dpkg that another apt holds (as
# unattended-upgrades or a desktop's updater does) for at most
# P2F_APT_LOCK_WAIT seconds (default 600), and then failing with apt's own
# message, which names the holder:
# - dpkg's locks (install, build-dep, purge): apt's own DPkg::Lock::Timeout,
#   which says so while it waits;
# - the lists lock of apt-get update, which no option of apt up to 2.6
#   (Debian 12) waits for: the update is tried again every 5 s, with a line
#   that names the holder.
apt_get() {
  local wait="${P2F_APT_LOCK_WAIT:-600}" waited=0 log status
  if [ "${1:-}" != update ]; then
    apt-get -o "DPkg::Lock::Timeout=$wait" "$@"
    return
  fi
  log="$(mktemp)"
  while true; do
    status=0
    apt-get -o "DPkg::Lock::Timeout=$wait" "$@" 2>"$log" || status=$?
    if [ "$status" -eq 0 ] || ! grep -q "Could not get lock" "$log" || [ "$waited" -ge "$wait" ]; then
      cat "$log" >&2
      rm -f "$log"
      return "$status"
    fi
    [ "$waited" -gt 0 ] || echo "apt: waiting up to ${wait} s: $(grep -m 1 -o 'Could not get lock.*' "$log")" >&2
    sleep 5
    waited=$((waited + 5))
  done
}
