# Sourced by the scripts that make and enter the i386 root, with $here set
# to this folder: $i386_entry, the command that runs a command as root in
# namespaces of its own where the root's i386 programs run, natively or
# through qemu-i386 (i386-way says which), and $i386_how, which says how
# and why.
way=$("$here/i386-way")
i386_entry=("$here/../shared/in-own-namespaces")
i386_how="natively, ${way#* }"
if [ "${way%% *}" = emulated ]; then
  qemu=$("$here/find-qemu-i386")
  i386_entry+=("$here/with-qemu-binfmt" "$qemu")
  i386_how="through $qemu, ${way#* }"
fi
