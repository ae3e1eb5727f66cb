# Printing: the data module's printing settings and report output live in
# dmApplication; the printing layer itself is in platform_widgets
# (PrintingSystem, PrintStyle, ReportLink).
