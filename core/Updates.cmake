# (filled by the Updates work)
