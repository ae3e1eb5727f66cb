# (filled by the Printing work)
