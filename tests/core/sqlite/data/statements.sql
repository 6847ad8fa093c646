# Statement texts of the store, one per paragraph: a "-- name" line, then the statement.
# Values appear as the store's placeholders: '%s' for text, %d for integers, %f for
# floating values; the test binds "?" in their place. Word conditions and id lists are
# written out with sample words and ids.

-- GetDBVersion
SELECT DBVersion FROM tblVersion

-- AddMissingColumn probe
SELECT interest FROM tblItem

-- BeginTransaction
BEGIN TRANSACTION;

-- CommitTransaction end
END TRANSACTION;

-- SaveFeedSource update
UPDATE tblSource SET title='%s',url='%s',dateupdated='%s', parseerror=%d,categoryID=%d,description='%s',score=%d,showpopup=%d,autoupdate=%d,cssfile='%s',image='%s',language='%s',userscore=%d, sourcetype=%d,httpContentLength=%d,private=%d,domainname='%s' WHERE ID=%d

-- SaveFeedSource insert
INSERT INTO tblSource (title,url,categoryID,description,userid, dateadded,score,showpopup,autoupdate,cssfile,image,language,parseerror,userscore,sourcetype,httpContentLength,dateupdated,domainname) VALUES('%s','%s',%d,'%s',%d,'%s',%d,%d,%d,'%s','%s','%s',0,%d,%d,%d,'%s','%s')

-- SaveWebPageSource update
UPDATE tblSource SET title='%s',url='%s', dateupdated='%s', categoryID=%d,description='%s',score=%d,showpopup=%d,autoupdate=%d,cssfile='%s',image='%s',httpContentLength='%s' WHERE ID=%d

-- SaveWebPageSource insert
INSERT INTO tblSource (title,url,categoryID,description,userid, dateadded,score,showpopup,autoupdate,cssfile,image,language,parseerror,userscore,sourcetype,httpContentLength) VALUES('%s','%s',%d,'%s',%d,'%s',%d,%d,%d,'%s','%s','%s',0,%d,%d,%d)

-- SaveMailboxSource update
UPDATE tblSource SET title='%s',dateupdated='%s', categoryID=%d,description='%s',score=%d,showpopup=%d,autoupdate=%d,cssfile='%s',image='%s',EmailFilter='%s' WHERE ID=%d

-- SaveMailboxSource insert
INSERT INTO tblSource (title,url,categoryID,description,userid, dateadded,score,showpopup,autoupdate,cssfile,image,language,parseerror,userscore,sourcetype,httpContentLength,EmailFilter) VALUES('%s','%s',%d,'%s',%d,'%s',%d,%d,%d,'%s','%s','%s',0,%d,%d,%d,'%s')

-- FindSourceIdByUrl
SELECT ID FROM tblSource WHERE url LIKE '%s'

-- DeleteSource source
DELETE FROM tblSource WHERE ID=%d

-- DeleteSource articles
DELETE FROM tblItem WHERE sourceID=%d

-- DeleteCategory category
DELETE FROM tblSourceCategory WHERE categoryID=%d

-- DeleteCategory sources
DELETE FROM tblSource WHERE categoryID=%d

-- LoadCategories
SELECT categoryID,categoryName,parentID FROM tblSourceCategory ORDER BY categoryID

-- SaveCategory update
UPDATE tblSourceCategory SET categoryName='%s', parentID=%d WHERE categoryID=%d

-- SaveCategory insert
INSERT INTO tblSourceCategory (categoryName,parentID,DateAdded) VALUES('%s',%d,'%s')

-- LoadSources
SELECT s.ID,s.title,s.url,s.domainName,s.dateupdated,s.categoryID,0,s.parseError, s.Score ,s.AutoUpdate ,s.Image ,s.CSSFile,s.Language,s.ShowPopUp,s.userscore,s.description,s.sourcetype,s.httpContentLength,0,s.emailFilter, sc.categoryname,s.private FROM tblSource s INNER JOIN tblSourceCategory sc ON sc.categoryID = s.categoryID

-- SaveItem update
UPDATE tblItem SET title='%s',url='%s',description='%s',sourceID=%d,htmldescription='%s',crawlID=%d,author='%s',published='%s',guid='%s',dateadded='%s',comment='%s',flesch=%d,words=%d,images=%d,itemsize=%d,preposition=%d ,verb=%d ,adverb=%d ,adjective=%d ,noun=%d ,pronoun=%d ,unknown=%d ,male=%d ,female=%d,score=%d,media='%s',permalinksource='%s' WHERE ID=%d;

-- SaveItem insert
INSERT INTO tblItem (title,url,description,sourceID,htmldescription,crawlID,author,published,guid,dateadded,comment,flesch,words,images,itemsize,preposition ,verb ,adverb ,adjective ,noun ,pronoun ,unknown ,male ,female,markItem,dateadded_daynum,score,media,permalinksource,readtime)  VALUES('%s','%s','%s',%d,'%s',%d,'%s','%s','%s','%s','%s',%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,'%s','%s',0);

-- ItemExists
SELECT id FROM tblItem WHERE guid='%s'

-- SetMark / DeleteItem
UPDATE tblItem SET markItem=%d WHERE ID=%d

-- MarkItemsInRange
SELECT id FROM tblItem WHERE markItem NOT IN (3,2,0) AND dateadded > '%s' AND dateadded < '%s' AND sourceID IN (1,2)

-- LogReading without time
UPDATE tblItem SET uploaded=0, interest=%d WHERE ID=%d;

-- LogReading with time
UPDATE tblItem SET DateLastRead='%s',uploaded=0,readtime=readtime+%d, interest=%d WHERE ID=%d;

-- UpdateItemStatistics
UPDATE tblItem SET score=%d,density=%f,images=%d,words=%d,itemsize=%d,flesch=%d,preposition=%d,verb=%d,adverb=%d,adjective=%d,noun=%d,pronoun=%d,unknown=%d,male=%d,female=%d  WHERE id=%d;

-- SetScore
UPDATE tblItem SET score=%d WHERE id=%d;

-- ResetScores
UPDATE tblItem SET score=-1 WHERE dateadded_daynum >=%d AND dateadded_daynum <= %d

-- GetMaxScore
SELECT MAX(score) FROM tblItem

-- GetMaxScore in range
SELECT MAX(score) FROM tblItem WHERE dateadded_daynum >= %d AND dateadded_daynum <= %d

-- LoadUnanalysedItems
SELECT i.title,i.[description],sourceid,htmlDescription,i.dateAdded,i.id,author,published,i.url,s.categoryID FROM tblItem i LEFT JOIN tblItemWord iw ON i.id = iw.itemid INNER JOIN tblSource s ON s.[id] = i.sourceID WHERE iw.id IS null ORDER BY i.ID DESC

-- LoadUnanalysedItemsOf source
SELECT title,description,sourceid,htmlDescription,i.dateAdded,i.id,author,published,url FROM tblItem i LEFT JOIN tblItemWord iw ON i.id = iw.itemid WHERE iw.id IS null AND sourceID=%d

-- LoadUnanalysedItemsOf category
SELECT i.title,i.[description],sourceid,htmlDescription,i.dateAdded,i.[id],author,published,i.url,s.categoryID FROM tblItem i LEFT JOIN tblItemWord iw ON i.[id] = iw.itemid INNER JOIN tblSource s ON s.[id] = i.sourceID WHERE iw.[id] IS null AND s.categoryID=%d

-- LoadUnscoredItems all
SELECT title,description,id,htmldescription,sourceID,permalinkSource FROM tblItem i WHERE score = -1 or score IS NULL ORDER BY ID

-- LoadUnscoredItems recent
SELECT title,description,id,htmldescription,sourceID,permalinkSource FROM tblItem i WHERE (score = -1 or score IS NULL) AND dateadded_daynum >= %d ORDER BY ID

-- GetUnreadCountsPerDay
SELECT dateAdded_daynum, count(*) as total FROM tblItem i INNER JOIN tblSource s on s.ID = i.sourceID WHERE i.markItem in (1) GROUP BY i.dateAdded_daynum

-- PurgeOrphanItems
DELETE FROM tblItem WHERE ID IN (SELECT i.id FROM tblItem i LEFT JOIN tblSource s ON i.sourceID = s.id WHERE s.id IS NULL);

-- LoadWords
SELECT ID,word,wordType FROM tblWord ORDER BY ID ASC

-- GetWordId
SELECT ID FROM tblWord WHERE word LIKE '%s' ORDER BY ID LIMIT 1

-- AddWord
INSERT INTO tblWord(word,wordtype) VALUES('%s','unknown')

-- ExcludeWord
INSERT INTO tblWord (word,wordtype) VALUES('%s','exclude')

-- GetStopWords
SELECT word FROM tblWord WHERE wordtype in ('preposition','interjection','exclude','adverb','definate','indefinate','auxiliary','conjunction','pronoun')

-- StartCrawl
INSERT INTO tblCrawl (dateadded,daynumDate) VALUES('%s',%d)

-- GetCrawlIdsInRange
SELECT crawlID FROM tblcrawl WHERE daynumDate >= %d AND daynumDate <= %d

-- AddItemWord
INSERT INTO tblItemWord(wordID, itemID,wordCount,density) VALUES (%d,%d,%d,%f);

-- AddOverallWord
INSERT INTO tblOverAll(wordID,crawlID,wordcount,density) VALUES (%d,%d,%d,%f);

-- LoadOverallWords
SELECT * FROM (SELECT w.word,sum(a.wordcount) AS wordcount, AVG(a.density) AS density, wordID FROM tblOverAll a INNER JOIN tblWord w ON w.id = a.wordID group by w.word) as something  ORDER BY wordcount DESC LIMIT 2000

-- LoadOverallWordsInRange
SELECT w.word,a.wordcount,a.density FROM tblOverAll a INNER JOIN tblWord w ON w.id = a.wordID WHERE crawlID IN (1,2) ORDER BY a.wordcount DESC LIMIT 2000

-- LoadSourceWords
SELECT word,wordcount,density FROM (SELECT w.word,SUM(a.wordcount) AS wordcount,AVG(a.density) AS density FROM tblBlogWord a INNER JOIN tblWord w ON w.id = a.wordID WHERE a.sourceID=%d GROUP BY w.word) AS something ORDER BY wordcount DESC LIMIT 100

-- LoadSourceWordsInRange
SELECT word,wordcount,density FROM (SELECT w.word,SUM(a.wordcount) AS wordcount,AVG(a.density) AS density FROM tblBlogWord a INNER JOIN tblWord w ON w.id = a.wordID WHERE a.sourceID=%d AND crawlID IN (1,2) GROUP BY w.word) AS something ORDER BY wordcount DESC LIMIT 100

-- LoadCategoryWords
SELECT word,wordcount,density FROM (SELECT w.word,SUM(a.wordcount) AS wordcount,AVG(a.density) AS density FROM tblCategoryWord a INNER JOIN tblWord w ON w.id = a.wordID WHERE a.categoryID=%d GROUP BY w.word) AS something ORDER BY wordcount DESC LIMIT 100

-- LoadCategoryWordsInRange
SELECT word,wordcount,density FROM (SELECT w.word,SUM(a.wordcount) AS wordcount,AVG(a.density) AS density FROM tblCategoryWord a INNER JOIN tblWord w ON w.id = a.wordID WHERE a.categoryID=%d AND crawlID IN (1,2) GROUP BY w.word) AS something ORDER BY wordcount DESC LIMIT 100

-- LoadItemWords
SELECT w.word,a.wordcount,a.density,a.wordID FROM tblItemWord a INNER JOIN tblWord w ON w.id = a.wordID WHERE a.itemID=%d ORDER BY a.wordcount DESC LIMIT 20

-- GetItemWords
SELECT wordcount,density,wordID FROM tblItemWord WHERE itemID=%d ORDER BY wordcount DESC LIMIT 20

-- GetAllItemWords
SELECT wordcount,density,wordID,itemID FROM tblItemWord ORDER BY itemID

-- LoadFlags
SELECT flagID,flagName,colour FROM tblFlags

-- SaveFlags
UPDATE tblFlags SET flagName='%s', colour='%s' WHERE flagID=%d

-- SetFlag
UPDATE tblItem SET flagID=%d WHERE ID=%d

-- AddLinkToItem find link
SELECT linkID FROM tblLink WHERE url='%s'

-- AddLinkToItem insert link
INSERT INTO tblLink (url) VALUES('%s')

-- AddLinkToItem find pair
SELECT itemID FROM tblLinkOnItem WHERE itemID=%d AND linkID=%d

-- AddLinkToItem insert pair
INSERT INTO tblLinkOnItem (itemID,linkID) VALUES(%d,%d)

-- GetSharedLinks
select distinct l.linkid,s.title,l.url from tblLInkOnItem lon  inner join tblLink l on lon.linkid = l.linkid  inner join tblItem i on i.ID = lon.itemID  inner join tblSource s on s.ID = i.sourceID where l.linkID in (  select linkID from(  select linkID,url,title,count(*) as total from (  select distinct l.linkid as linkID,l.url as url,s.title as title from tblLInkOnItem lon  inner join tblLink l on lon.linkid = l.linkid    inner join tblItem i on i.ID = lon.itemID  inner join tblSource s on s.ID = i.sourceID order by l.linkid   )   group by url  )  where total > 1  )

-- LoadReadListMembership
SELECT itemID, sourceID FROM tblSmartFeedItems

-- GetMediaItems
SELECT title,media,id FROM tblItem WHERE sourceID IN (1,2)

-- GetMediaItems in range
SELECT title,media,id FROM tblItem WHERE sourceID IN (1,2) AND dateadded_daynum >= %d AND dateadded_daynum <= %d

-- RefreshReadList source row
INSERT INTO tblSource (title, sourcetype) VALUES('%s', 8)

-- RefreshReadList clear
DELETE FROM tblSmartFeedItems WHERE sourceID=%d

-- RefreshReadList rebuild
SELECT ID FROM tblItem WHERE description LIKE '%alpha%' AND description LIKE '%beta%' AND (description LIKE '%gamma%' OR description LIKE '%omega%') AND NOT (description LIKE '%epsilon%')

-- RefreshReadList unscored, OR and NOT words
SELECT ID FROM tblItem WHERE (score = -1 OR score IS NULL) AND  ( description LIKE '%gamma%' OR description LIKE '%omega%') AND NOT (description LIKE '%epsilon%')

-- RefreshReadList only NOT words
SELECT ID FROM tblItem WHERE  NOT (description LIKE '%epsilon%')

-- RefreshReadList member
INSERT INTO tblSmartFeedItems(itemID, sourceID) VALUES(%d, %d);

-- Search everything
SELECT title,[description],sourceid,htmlDescription,i.dateAdded,i.[id], author,published,url,i.score,i.density,i.images,i.words,i.itemsize,i.flesch,i.markItem FROM tblItem i 

-- Search one word
SELECT title,[description],sourceid,htmlDescription,i.dateAdded,i.[id], author,published,url,i.score,i.density,i.images,i.words,i.itemsize,i.flesch,i.markItem FROM tblItem i WHERE ((i.description LIKE '%alpha%') OR (i.title LIKE '%alpha%')) AND i.dateadded_daynum >= %d AND i.dateadded_daynum <= %d

-- Search several words
SELECT title,[description],sourceid,htmlDescription,i.dateAdded,i.[id], author,published,url,i.score,i.density,i.images,i.words,i.itemsize,i.flesch,i.markItem FROM tblItem i WHERE ((i.description LIKE '%alpha%' AND i.description LIKE '%beta%') OR (i.title LIKE '%alpha%' AND i.title LIKE '%beta%')) AND i.dateadded_daynum >= %d AND i.dateadded_daynum <= %d

-- ExportReadItems
SELECT i.url,i.title,i.description,i.htmldescription,i.author,i.published,i.score,s.url AS feedUrl,s.title AS blogtitle, sc.categoryname,s.language,s.domainname as blogUrl,s.image,st.typeName,i.readtime,i.datelastread,i.images FROM tblItem i INNER JOIN tblSource s ON s.id = i.SourceID INNER JOIN tblSourceCategory sc ON sc.categoryID = s.categoryID INNER JOIN tblSourceType st ON s.sourceType = st.sourceTypeID WHERE i.uploaded = 0 AND s.private = 0 AND (i.readtime > 0 AND i.score >= 0)ORDER BY i.score DESC, i.readtime DESC LIMIT 100

-- ExportReadItems mark uploaded
UPDATE tblItem SET uploaded=1 WHERE uploaded=0;

-- LoadItems deleted
SELECT title,description,sourceid,htmlDescription,dateAdded,id,author, published,url,score,density,images,words,itemsize,flesch,comment,markItem,flagID FROM tblItem i WHERE markItem in (3) ORDER BY i.score DESC

-- LoadItems read list
SELECT i.title,i.description,i.sourceid,i.htmlDescription,i.dateAdded,i.id,i.author, i.published,i.url,i.score,i.density,i.images,i.words,i.itemsize,i.flesch,i.comment,i.markItem,i.flagID, i.Preposition, i.Verb, i.Adverb, i.Adjective, i.Noun, i.Pronoun, i.Unknown,i.media,s.score,s.userscore,s.sourceType,s.categoryID,i.readtime FROM tblItem i INNER JOIN tblSmartFeedItems sfi ON sfi.itemID = i.ID INNER JOIN tblSource s ON i.sourceID = s.ID WHERE sfi.sourceID = %d AND i.markItem NOT IN (3,2) AND i.dateadded_daynum >= %d AND i.dateadded_daynum <= %d ORDER BY i.score DESC LIMIT 50

-- LoadItems source
SELECT i.title,i.description,i.sourceid,i.htmlDescription,i.dateAdded,i.id,i.author, i.published,i.url,i.score,i.density,i.images,i.words,i.itemsize,i.flesch,i.comment,i.markItem,i.flagID, i.Preposition, i.Verb, i.Adverb, i.Adjective, i.Noun, i.Pronoun, i.Unknown,i.media,s.score,s.userscore,s.sourceType,s.categoryID,i.readtime FROM tblItem i INNER JOIN tblSource s ON i.sourceID = s.ID WHERE i.sourceID=%d AND i.markItem NOT IN (3,2) AND i.dateadded_daynum >= %d AND i.dateadded_daynum <= %d ORDER BY i.score DESC

-- LoadItems all
SELECT i.title,i.description,i.sourceid,i.htmlDescription,i.dateAdded,i.id,i.author, i.published,i.url,i.score,i.density,i.images,i.words,i.itemsize,i.flesch,i.comment,i.markItem,i.flagID, i.Preposition, i.Verb, i.Adverb, i.Adjective, i.Noun, i.Pronoun, i.Unknown,i.media,s.score,s.userscore,s.sourceType,s.categoryID,i.readtime FROM tblItem i INNER JOIN tblSource s ON s.ID = i.sourceID WHERE i.markItem NOT IN (3,2) AND i.markItem NOT IN (3,2) AND i.dateadded_daynum >= %d AND i.dateadded_daynum <= %d ORDER BY i.score DESC LIMIT 50

-- LoadItemsByWords words
SELECT title,[description],sourceid,htmlDescription,i.dateAdded,i.[id], author,published,url,i.score,i.density,i.images,i.words,i.itemsize,i.flesch, i.comment,i.markItem,i.flagID, i.Preposition, i.Verb, i.Adverb, i.Adjective, i.Noun, i.Pronoun, i.Unknown,i.media FROM tblItem i WHERE (i.description LIKE '%alpha%' AND i.description LIKE '%beta%') AND i.dateadded_daynum >= %d AND i.dateadded_daynum <= %d

-- LoadItemsByWords dates only
SELECT title,[description],sourceid,htmlDescription,i.dateAdded,i.[id], author,published,url,i.score,i.density,i.images,i.words,i.itemsize,i.flesch, i.comment,i.markItem,i.flagID, i.Preposition, i.Verb, i.Adverb, i.Adjective, i.Noun, i.Pronoun, i.Unknown,i.media FROM tblItem i  WHERE i.dateadded_daynum >= %d AND i.dateadded_daynum <= %d

-- LoadItemsByIds
SELECT i.title,i.description,i.sourceid,i.htmlDescription,i.dateAdded,i.id,i.author, i.published,i.url,i.score,i.density,i.images,i.words,i.itemsize,i.flesch,i.comment,i.markItem,i.flagID, i.Preposition, i.Verb, i.Adverb, i.Adjective, i.Noun, i.Pronoun, i.Unknown,i.media,s.score,s.userscore,s.sourceType,s.categoryID,i.readtime FROM tblItem i INNER JOIN tblSource s ON s.ID = i.sourceID WHERE i.id IN (1,2,3)

-- GetItem
SELECT i.title,i.description,i.sourceid,i.htmlDescription,i.dateAdded,i.id,i.author, i.published,i.url,i.score,i.density,i.images,i.words,i.itemsize,i.flesch,i.comment,i.markItem,i.flagID, i.Preposition, i.Verb, i.Adverb, i.Adjective, i.Noun, i.Pronoun, i.Unknown,i.media,s.score,s.userscore FROM tblItem i INNER JOIN tblSource s ON s.ID = i.sourceID WHERE i.id = %d

-- GetWordClassAverages
select avg(preposition),avg(verb),avg(adverb),avg(adjective),avg(noun),avg(pronoun),avg(unknown),avg(male),avg(female) from tblItem where readtime > 10 order by dateadded_daynum desc
