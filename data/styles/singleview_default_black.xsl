<?xml version="1.0" encoding="UTF-8"?>
<!-- Article page style "Default black", singleview: one article. FONTFAMILY, FONTSIZE (per cent) and
     IMAGEPATH are filled in by the program before the page is transformed. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="no"/>
  <xsl:template match="/">
    <html>
      <head>
        <meta charset="utf-8"/>
        <title><xsl:value-of select="root/items/item[1]/title"/></title>
        <style>
          body { font-family: "FONTFAMILY", "Liberation Sans", sans-serif; font-size: FONTSIZE%; margin: 0; background: #1e1e1e; color: #e8e8e8; }
          a { color: #7fb2ff; }
          .bar { background: #000000; color: #e8e8e8; padding: 8px 14px; border-bottom: 3px solid #f0a030; }
          .bar h1 { font-size: 1.3em; margin: 0; }
          .bar .sub { color: #9a9a9a; font-size: 0.85em; }
          .item { background: #2a2a2a; margin: 10px 14px; padding: 10px 14px; border: 1px solid #3a3a3a; border-radius: 4px; }
          .item h2 { font-size: 1.15em; margin: 0 0 4px 0; }
          .item h2 a { text-decoration: none; }
          .meta { color: #9a9a9a; font-size: 0.8em; margin-bottom: 8px; }
          .meta img { vertical-align: middle; width: 16px; height: 16px; margin-right: 4px; }
          .score { float: right; color: #f0a030; font-weight: bold; }
          .text { line-height: 1.45; overflow-wrap: break-word; }
          .text img { max-width: 100%; height: auto; }
          .cats { margin: 10px 14px; color: #9a9a9a; font-size: 0.85em; }
          .cats span { margin-right: 12px; }
          .podcast { margin-top: 8px; font-size: 0.85em; }
          .newsitemtitle { margin: 4px 14px; }
          .overview td { padding: 3px 8px; border-bottom: 1px solid #3a3a3a; }
          .overview { border-collapse: collapse; margin: 10px 14px; width: calc(100% - 28px); }
        </style>
      </head>
      <body>
        <div class="bar"><h1><xsl:value-of select="root/items/item[1]/blogtitle"/></h1>
          <div class="sub"><xsl:value-of select="root/items/item[1]/domainname"/></div></div>
        <xsl:apply-templates select="root/items/item"/>
      </body>
    </html>
  </xsl:template>
  <xsl:template match="item">
    <div class="item">
      <span class="score"><xsl:value-of select="score"/></span>
      <h2><a href="{link}"><xsl:value-of select="title"/></a></h2>
      <div class="meta">
        <xsl:value-of select="blogtitle"/>
        <xsl:if test="author != ''"> &#183; <xsl:value-of select="author"/></xsl:if>
        <xsl:if test="published != ''"> &#183; <xsl:value-of select="published"/></xsl:if>
        <xsl:if test="category != ''"> &#183; <xsl:value-of select="category"/></xsl:if>
        &#183; <xsl:value-of select="itemwords"/> words
      </div>
      <div class="text">
        <xsl:choose>
          <xsl:when test="normalize-space(htmldescription) != ''"><xsl:value-of select="htmldescription" disable-output-escaping="yes"/></xsl:when>
          <xsl:otherwise><xsl:value-of select="description" disable-output-escaping="yes"/></xsl:otherwise>
        </xsl:choose>
      </div>
      <xsl:if test="podcast != ''"><div class="podcast">Podcast: <a href="{podcast}"><xsl:value-of select="podcast"/></a></div></xsl:if>
      <xsl:if test="commentslink != ''"><div class="podcast"><a href="{commentslink}">Comments</a></div></xsl:if>
    </div>
  </xsl:template>
</xsl:stylesheet>
