# Set-up tools used by setup.sh.
