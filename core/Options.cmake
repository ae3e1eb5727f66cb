# (filled by the Options work)
