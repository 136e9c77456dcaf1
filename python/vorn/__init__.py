"""vorn: the VORN1 catalogue from Python.

    import vorn
    cat = vorn.Catalogue("/data/vorn")          # or VORNroot
    stars = cat.cone(187.5, -59.7, radius=0.05, limits={"mag": (10, 14)}, sort="mag")

Answers are astropy QTables with the columns of vorn-table; see docs/python.md.
"""

from ._catalogue import Catalogue, CatalogueError, CatalogueWarning
from ._columns import COLUMNS

__all__ = ["Catalogue", "CatalogueError", "CatalogueWarning", "COLUMNS"]
