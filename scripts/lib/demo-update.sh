# The demo's update run (sourced by scripts/demo once its display and Wine prefix are up): builds the
# update client and the stand-ins it talks to, starts the local update server and runs one manual
# update of a running client against it, step by step, with the wizard on the screen. A pilot
# (SolvaneWizardPilot.exe) clicks for the user and saves pictures of the selection, download and
# finish pages under $FQ_BUILD/demo.
fq_demo_update() {
  echo
  echo "The update run: building the update client with its wizard, the pilot and the stand-ins ..."
  fq_build solvane_update_demo || return 1
  local pictures="$FQ_BUILD/demo"
  mkdir -p "$pictures"
  rm -f "$pictures"/wizard-selection.png "$pictures"/wizard-download.png "$pictures"/wizard-finish.png
  echo "Running one update against the local update server (tests/fixtures/update_server) ..."
  ( cd "$FQ_BUILD/bin" &&
    bash "$FQ_ROOT/tests/fixtures/update_server/run_with_server.sh" python3 wine solvane_update_demo.exe \
      --wizard "$(winepath -w "$pictures" 2>/dev/null)" </dev/null 2>&1 ) |
    tr -d '\r' | grep -v '^wine: Read access denied'
  local rc=${PIPESTATUS[0]}
  if fq_step_failed "The update run" "$rc" "$pictures"/wizard-selection.png "$pictures"/wizard-download.png \
       "$pictures"/wizard-finish.png; then
    return 1
  fi
  echo "The update run installed the package and started the client again."
  echo "The wizard's pages as shown: $pictures/wizard-selection.png (the package list, before Install),"
  echo "  $pictures/wizard-download.png (the download under way), $pictures/wizard-finish.png (installed)."
}
